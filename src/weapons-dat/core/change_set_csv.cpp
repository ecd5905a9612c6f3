#include "change_set_csv.h"

#include <algorithm>

#include "cells.h"
#include "csv.h"

namespace {

const std::vector<std::string> kHeader = {"row", "weapon", "column", "from", "to"};
enum { kRowAt, kWeaponAt, kColumnAt, kFromAt, kToAt };

char Comma(std::string_view) { return ','; }

class Reader {
public:
    Reader(const std::string& file, NameCoding coding, ChangeSet& changes)
        : problems_(file), coding_(coding), changes_(changes) {}

    CsvLoad Read(std::string_view text) && {
        const std::vector<CsvRecord> records = ReadCsvRecords(text, coding_, Comma, problems_);
        if (records.empty()) return std::move(problems_).Result();
        if (problems_.WholeRecord(records[0], kHeader, -1, "columns in the header"))
            for (std::size_t i = 0; i < kHeader.size(); ++i)
                if (!SameName(records[0][i].text, kHeader[i]))
                    problems_.AddInCell(
                        records[0][i].line, -1, kHeader[i],
                        "expected the header " + Quoted(kHeader[i]) + ", got " + Quoted(records[0][i].text));
        for (std::size_t r = 1; r < records.size(); ++r) Line(records[r]);
        return std::move(problems_).Result();
    }

private:
    // As load has them: the row once the line's row cell is read.
    void Add(const CsvField& cell, std::size_t at, const std::string& what) {
        problems_.AddInCell(cell.line, row_, kHeader[at], what);
    }

    // The row a line changes, read as dump's row cell; -1 when it isn't one.
    int Row(const CsvField& cell) {
        Value row;
        const std::string problem = ReadCell(ColumnOfKind(ColumnKind::kRow), cell.text, coding_, row);
        if (problem.empty()) return row.number;
        Add(cell, kRowAt, problem);
        return -1;
    }

    const Column* FieldColumn(const CsvField& cell) {
        const int at = ColumnNamed(cell.text);
        if (at >= 0 && Columns()[at].kind != ColumnKind::kRow) return &Columns()[at];
        Add(cell, kColumnAt,
            (at >= 0 ? "row is the weapon's slot, not a field: " : "no such column: ") + Quoted(cell.text));
        return nullptr;
    }

    bool ValueOf(const Column& column, const CsvField& cell, std::size_t at, Value& value) {
        const std::string problem = ReadCell(column, cell.text, coding_, value);
        if (!problem.empty()) Add(cell, at, problem);
        return problem.empty();
    }

    void Line(const CsvRecord& record) {
        row_ = -1;
        if (!problems_.WholeRecord(record, kHeader, -1, "fields")) return;
        Change change{};
        row_ = Row(record[kRowAt]);
        const Column* column = FieldColumn(record[kColumnAt]);
        // Both values are checked, so both are reported.
        const bool from_read = column && ValueOf(*column, record[kFromAt], kFromAt, change.from);
        const bool to_read = column && ValueOf(*column, record[kToAt], kToAt, change.to);
        if (row_ < 0 || !from_read || !to_read) return;
        change.row = row_;
        change.field = FieldOf(*column);
        for (std::size_t i = 0; i < changes_.size(); ++i)
            if (changes_[i].row == row_ && changes_[i].field == change.field) {
                problems_.AddInCell(record[0].line, row_, Fields()[change.field].name,
                                    "changed on line " + std::to_string(lines_[i]) + " already");
                return;
            }
        changes_.push_back(change);
        lines_.push_back(record[0].line);
    }

    CsvProblems problems_;
    const NameCoding coding_;
    ChangeSet& changes_;
    std::vector<int> lines_;  // where each change was read
    int row_ = -1;            // the line's row, once read
};

}  // namespace

namespace {

// A field's line from its row, the weapon as named in `named`, the column and
// a cell for each of `values` (empty for none): a number as dump writes it; a
// name as its text in column name when every value is a plain name (the
// text, then zeros), otherwise in column name_bytes as 16 bytes in hex.
std::vector<std::string> FieldLine(int row, std::size_t field, const std::vector<const Value*>& values,
                                   const Table& named, NameCoding coding) {
    std::vector<std::string> cells = {std::to_string(row), NameText(named.weapons[row].name, coding),
                                      Fields()[field].name};
    const bool name = Fields()[field].kind == ColumnKind::kName;
    const bool plain =
        std::all_of(values.begin(), values.end(), [](const Value* v) { return !v || IsPlainName(v->name); });
    if (name && !plain) cells.back() = ColumnOfKind(ColumnKind::kNameBytes).name;
    for (const Value* value : values)
        cells.push_back(!value  ? ""
                        : !name ? std::to_string(value->number)
                        : plain ? NameText(value->name, coding)
                                : HexBytes(value->name));
    return cells;
}

}  // namespace

std::string ChangeSetCsv(const ChangeSet& changes, const Table& a, NameCoding coding) {
    std::string csv;
    AppendCsvLine(csv, kHeader);
    for (const Change& change : changes)
        AppendCsvLine(csv, FieldLine(change.row, change.field, {&change.from, &change.to}, a, coding));
    return csv;
}

std::string MergeReportCsv(const Table& base, const std::vector<NamedTable>& mods, const Table& result,
                           NameCoding coding) {
    std::vector<std::string> header = {"row", "weapon", "column", "base"};
    for (const NamedTable& mod : mods) header.push_back(mod.source);
    header.insert(header.end(), {"result", "from"});
    std::string csv;
    AppendCsvLine(csv, header);
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const Value was = FieldValue(base, row, field);
            const Value now = FieldValue(result, row, field);
            std::vector<Value> wanted;
            for (const NamedTable& mod : mods) wanted.push_back(FieldValue(mod.table, row, field));
            std::vector<const Value*> values = {&was};
            std::string from;
            for (std::size_t m = 0; m < mods.size(); ++m) {
                const bool changed = wanted[m] != was;
                values.push_back(changed ? &wanted[m] : nullptr);
                if (changed && wanted[m] == now) from += (from.empty() ? "" : ";") + mods[m].source;
            }
            if (std::all_of(values.begin() + 1, values.end(), [](const Value* v) { return !v; })) continue;
            values.push_back(&now);
            std::vector<std::string> cells = FieldLine(row, field, values, base, coding);
            cells.push_back(from.empty() ? "base" : from);
            AppendCsvLine(csv, cells);
        }
    return csv;
}

CsvLoad ReadChangeSetCsv(std::string_view text, const std::string& file, ChangeSet& changes, NameCoding coding) {
    changes.clear();
    return Reader(file, coding, changes).Read(text);
}
