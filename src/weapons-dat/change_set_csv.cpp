/*
 * Writes a change set as CSV with the columns row, weapon, column, from and to, writes a merge
 * report that sets a base table beside each mod and the result, and reads a change set back from
 * such a CSV. ChangeSetCsv and MergeReportCsv both build their cells through FieldLine and join
 * them with AppendLine. ReadChangeSetCsv clears the set and hands the text to a one-use Reader.
 * The Reader decodes the text, checks the header, then checks each line, gathering problems and
 * notes in a CsvLoad. It reports every problem it finds on a line and refuses a second change to
 * the same row and field.
 */
#include "change_set_csv.h"

#include <algorithm>

#include "csv.h"

namespace {

const char* const kHeader[] = {"row", "weapon", "column", "from", "to"};
constexpr std::size_t kColumnCount = sizeof kHeader / sizeof kHeader[0];
// Index of each cell in a record, in kHeader's order; the two must stay in step.
enum { kRowAt, kWeaponAt, kColumnAt, kFromAt, kToAt };

// Joins the cells with commas, each written through AppendCsvField, and ends the line with a
// newline; no cells gives a lone newline.
void AppendLine(std::string& csv, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) csv += ',';
        AppendCsvField(csv, cells[i]);
    }
    csv += '\n';
}

class Reader {
public:
    Reader(const std::string& file, NameCoding coding, ChangeSet& changes)
        : file_(file), coding_(coding), changes_(changes) {}

    // Callable only on a temporary, because read_ is moved out on return, so each Reader reads one
    // text. A note from decoding to UTF-8 is kept with its line as a note, not a problem.
    CsvLoad Read(std::string_view text) && {
        std::string decoded, note;
        int note_line = 0;
        text = CsvTextInUtf8(text, coding_, decoded, note_line, note);
        if (note_line > 0) read_.notes.push_back(file_ + ":" + std::to_string(note_line) + ": " + note);
        const std::vector<CsvRecord> records = ParseCsv(text);
        if (records.empty()) {
            read_.problems.push_back(file_ + ": no header line: the file is empty");
            return std::move(read_);
        }
        // Header names are compared only when the header has five cells and none of them failed to
        // parse; otherwise Whole has already said why.
        if (Whole(records[0], "columns in the header"))
            for (std::size_t i = 0; i < kColumnCount; ++i)
                if (!SameName(records[0][i].text, kHeader[i]))
                    Add(records[0][i].line, i,
                        "expected the header " + Quoted(kHeader[i]) + ", got " + Quoted(records[0][i].text));
        // Each data line is checked on its own: a bad line adds its problems and is dropped, and
        // the lines after it are still read.
        for (std::size_t r = 1; r < records.size(); ++r) Line(records[r]);
        return std::move(read_);
    }

private:
    // As load has them: the row once the line's row cell is read.
    void Add(int line, const std::string& what) {
        // With row_ at 3 this gives "f.csv:7: row 3: column to: ..."; row_ is -1 for the header
        // and before the row cell is read, so then no row part is written.
        read_.problems.push_back(file_ + ":" + std::to_string(line) + ": " +
                                 (row_ < 0 ? "" : "row " + std::to_string(row_) + ": ") + what);
    }
    void Add(int line, std::size_t at, const std::string& what) {
        // A cell past the known columns is named by its position from 1, so at 5 gives "column
        // #6".
        Add(line,
            "column " + (at < kColumnCount ? std::string(kHeader[at]) : "#" + std::to_string(at + 1)) + ": " + what);
    }

    // When a cell has its own parse problem, the field-count check is skipped, so only the cell
    // problems are reported for that line.
    bool Whole(const CsvRecord& record, const char* fields) {
        bool whole = true;
        for (std::size_t i = 0; i < record.size(); ++i)
            if (!record[i].problem.empty()) {
                Add(record[i].line, i, record[i].problem);
                whole = false;
            }
        if (whole && record.size() != kColumnCount) {
            Add(record[0].line,
                "expected " + std::to_string(kColumnCount) + " " + fields + ", got " + std::to_string(record.size()));
            whole = false;
        }
        return whole;
    }

    // The row a line changes, read as dump's row cell; -1 when it isn't one.
    int Row(const CsvField& cell) {
        int row = -1;
        char unused[kNameSize];
        // Reads the cell by the row column's own rules, so it takes what dump writes; the name
        // buffer is not used.
        const std::string problem = ReadCell(ColumnOfKind(ColumnKind::kRow), cell.text, coding_, row, unused);
        if (problem.empty()) return row;
        Add(cell.line, kRowAt, problem);
        return -1;
    }

    const Column* FieldColumn(const CsvField& cell) {
        const int at = ColumnNamed(cell.text);
        // row is a real column, but it is refused here because the row comes from its own cell.
        if (at >= 0 && Columns()[at].kind != ColumnKind::kRow) return &Columns()[at];
        Add(cell.line, kColumnAt,
            (at >= 0 ? "row is the weapon's slot, not a field: " : "no such column: ") + Quoted(cell.text));
        return nullptr;
    }

    bool ValueOf(const Column& column, const CsvField& cell, std::size_t at, Value& value) {
        int number = 0;
        char bytes[kNameSize];
        const std::string problem = ReadCell(column, cell.text, coding_, number, bytes);
        if (!problem.empty()) {
            Add(cell.line, at, problem);
            return false;
        }
        // A name column yields kNameSize raw bytes; a number is kept as its decimal text.
        const bool name = column.kind == ColumnKind::kName || column.kind == ColumnKind::kNameBytes;
        value = name ? Value(bytes, kNameSize) : std::to_string(number);
        return true;
    }

    void Line(const CsvRecord& record) {
        row_ = -1;
        if (!Whole(record, "fields")) return;
        Change change{};
        row_ = Row(record[kRowAt]);
        const Column* column = FieldColumn(record[kColumnAt]);
        // Both values are checked, so both are reported.
        const bool from_read = column && ValueOf(*column, record[kFromAt], kFromAt, change.from);
        const bool to_read = column && ValueOf(*column, record[kToAt], kToAt, change.to);
        // Returns only after both values have been read, so a bad row and bad values are all
        // reported together.
        if (row_ < 0 || !from_read || !to_read) return;
        change.row = row_;
        change.field = FieldOf(*column);
        // A linear search; lines_ runs parallel to changes_, so lines_[i] is the line where the
        // earlier change to this row and field was read.
        for (std::size_t i = 0; i < changes_.size(); ++i)
            if (changes_[i].row == row_ && changes_[i].field == change.field) {
                Add(record[0].line, "column " + Fields()[change.field].name + ": changed on line " +
                                        std::to_string(lines_[i]) + " already");
                return;
            }
        changes_.push_back(change);
        lines_.push_back(record[0].line);
    }

    // A reference, so the caller's string must outlive the Reader.
    const std::string& file_;
    const NameCoding coding_;
    ChangeSet& changes_;
    std::vector<int> lines_;  // where each change was read
    int row_ = -1;            // the line's row, once read
    CsvLoad read_;
};

}  // namespace

namespace {

// A field's line from its row, the weapon as named in `named`, the column and
// a cell for each of `values` (empty for none): a number as dump writes it; a
// name as its text in column name when every value is a plain name (the
// text, then zeros), otherwise in column name_bytes as 16 bytes in hex.
std::vector<std::string> FieldLine(int row, std::size_t field, const std::vector<const Value*>& values,
                                   const Table& named, NameCoding coding) {
    std::vector<std::string> cells = {std::to_string(row), NameText(StoredName(named.At(row, NameField())), coding),
                                      Fields()[field].name};
    const bool name = Fields()[field].kind == ColumnKind::kName;
    // A missing value counts as plain. If either value is not plain, every name on the line is
    // written as hex and the column becomes name_bytes, so the line reads back the same way.
    const bool plain = std::all_of(values.begin(), values.end(), [](const Value* v) { return !v || IsPlainName(*v); });
    if (name && !plain) cells.back() = ColumnOfKind(ColumnKind::kNameBytes).name;
    for (const Value* value : values)
        cells.push_back(!value  ? ""
                        : !name ? *value
                        : plain ? NameText(StoredName(*value), coding)
                                : HexBytes(StoredName(*value)));
    return cells;
}

}  // namespace

std::string ChangeSetCsv(const ChangeSet& changes, const Table& a, NameCoding coding) {
    std::string csv;
    AppendLine(csv, std::vector<std::string>(std::begin(kHeader), std::end(kHeader)));
    for (const Change& change : changes)
        AppendLine(csv, FieldLine(change.row, change.field, {&change.from, &change.to}, a, coding));
    return csv;
}

// One line per row and field that some mod changed: the base value, one cell per mod (empty where
// that mod kept the base value), then the result and the mods it came from.
std::string MergeReportCsv(const Table& base, const std::vector<NamedTable>& mods, const Table& result,
                           NameCoding coding) {
    std::vector<std::string> header = {"row", "weapon", "column", "base"};
    for (const NamedTable& mod : mods) header.push_back(mod.source);
    header.insert(header.end(), {"result", "from"});
    std::string csv;
    AppendLine(csv, header);
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const Value& was = base.At(row, field);
            const Value& now = result.At(row, field);
            std::vector<const Value*> values = {&was};
            std::string from;
            for (const NamedTable& mod : mods) {
                const Value& value = mod.table.At(row, field);
                const bool changed = value != was;
                values.push_back(changed ? &value : nullptr);
                // Lists, separated by ';', each mod whose changed value equals the result; "base"
                // is written when no mod matches.
                if (changed && value == now) from += (from.empty() ? "" : ";") + mod.source;
            }
            // Skipped when no mod differs from base, even if the result differs from base.
            if (std::all_of(values.begin() + 1, values.end(), [](const Value* v) { return !v; })) continue;
            values.push_back(&now);
            std::vector<std::string> cells = FieldLine(row, field, values, base, coding);
            cells.push_back(from.empty() ? "base" : from);
            AppendLine(csv, cells);
        }
    return csv;
}

CsvLoad ReadChangeSetCsv(std::string_view text, const std::string& file, ChangeSet& changes, NameCoding coding) {
    // Cleared first, so the set holds only this text's changes, even when problems are reported.
    changes.clear();
    return Reader(file, coding, changes).Read(text);
}
