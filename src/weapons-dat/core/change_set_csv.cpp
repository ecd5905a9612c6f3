#include "change_set_csv.h"

#include <algorithm>

#include "cells.h"
#include "csv.h"

namespace {

const std::vector<std::string> kHeader = {"row", "weapon", "column", "from", "to"};
enum { kRowAt, kWeaponAt, kColumnAt, kFromAt, kToAt };

// Which of kHeader `name` is, or -1.
int HeaderColumn(std::string_view name) {
    for (std::size_t k = 0; k < kHeader.size(); ++k)
        if (SameName(name, kHeader[k])) return static_cast<int>(k);
    return -1;
}

bool IsHeaderName(std::string_view name) { return HeaderColumn(name) >= 0; }

class Reader {
public:
    Reader(const std::string& file, NameCoding coding, ChangeSet& changes)
        : problems_(file), coding_(coding), changes_(changes) {}

    CsvLoad Read(std::string_view text) && {
        ReadCsvRecords(
            text, coding_, IsHeaderName, problems_, [&](const CsvRecord& record) { return Header(record); },
            [&](const CsvRecord& record) { Line(record); });
        return std::move(problems_).Result();
    }

private:
    // Finds each column by its name, as load finds the table's; false when
    // one is missing or the header is malformed.
    bool Header(const CsvRecord& header) {
        const int line = header[0].line;
        at_.assign(kHeader.size(), -1);
        bool good = true;
        for (std::size_t i = 0; i < header.size(); ++i) {
            const CsvField& field = header[i];
            const int k = field.problem.empty() ? HeaderColumn(field.text) : -1;
            names_.push_back(k >= 0 ? kHeader[k] : field.text.empty() ? FieldNumber(i) : Named(field.text));
            if (!field.problem.empty()) {
                problems_.AddInCell(field.line, -1, FieldNumber(i), field.problem);
                good = false;
            } else if (k < 0) {
                problems_.Note(line, "column " + FieldNumber(i) + " " + Quoted(field.text) +
                                         " is not one of the change set's: ignored");
            } else if (at_[k] >= 0) {
                problems_.Add(line, "column " + kHeader[k] + " is there twice: " + FieldNumber(at_[k]) + " and " +
                                        FieldNumber(i));
                good = false;
            } else {
                at_[k] = static_cast<int>(i);
            }
        }
        for (std::size_t k = 0; k < kHeader.size(); ++k)
            if (at_[k] < 0) {
                problems_.Add(line, "the column " + kHeader[k] + " is missing");
                good = false;
            }
        return good;
    }

    const CsvField& Cell(const CsvRecord& record, int k) const { return record[at_[k]]; }

    // As load has them: the row once the line's row cell is read.
    void Add(const CsvField& cell, std::size_t k, const std::string& what) {
        problems_.AddInCell(cell.line, row_, kHeader[k], what);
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
            at >= 0 ? "row is the weapon's slot, not a field: " + Quoted(cell.text)
                    : WithHint("no such column: " + Quoted(cell.text), cell.text, ColumnCandidates()));
        return nullptr;
    }

    bool ValueOf(const Column& column, const CsvField& cell, std::size_t k, Value& value) {
        const std::string problem = ReadCell(column, cell.text, coding_, value);
        if (!problem.empty()) Add(cell, k, problem);
        return problem.empty();
    }

    void Line(const CsvRecord& record) {
        row_ = -1;
        if (!problems_.WholeRecord(record, names_, -1, "fields")) return;
        Change change{};
        row_ = Row(Cell(record, kRowAt));
        const Column* column = FieldColumn(Cell(record, kColumnAt));
        // Every value is checked, so each is reported.
        Value weapon;
        const bool weapon_read = ValueOf(ColumnOfKind(ColumnKind::kName), Cell(record, kWeaponAt), kWeaponAt, weapon);
        const bool from_read = column && ValueOf(*column, Cell(record, kFromAt), kFromAt, change.from);
        const bool to_read = column && ValueOf(*column, Cell(record, kToAt), kToAt, change.to);
        if (row_ < 0 || !weapon_read || !from_read || !to_read) return;
        change.row = row_;
        change.field = FieldOf(*column);
        change.text = column->kind == ColumnKind::kName;
        change.weapon = weapon;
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
    std::vector<int> at_;             // for each of kHeader, its field
    std::vector<std::string> names_;  // for each field, what messages call it
    std::vector<int> lines_;          // where each change was read
    int row_ = -1;                    // the line's row, once read
};

}  // namespace

namespace {

// A field's line from its row, the weapon as named in `named`, the column and
// a cell for each of `values` (empty for none), as dump writes that column's
// cells: a number, a name's text, or name_bytes' 16 bytes in hex.
std::vector<std::string> FieldLine(int row, const Column& column, const std::vector<const Value*>& values,
                                   const Table& named, NameCoding coding) {
    std::vector<std::string> cells = {std::to_string(row), NameText(named.name[row], coding), column.name};
    for (const Value* value : values)
        cells.push_back(!value                                  ? ""
                        : column.kind == ColumnKind::kName      ? NameText(value->name, coding)
                        : column.kind == ColumnKind::kNameBytes ? HexBytes(value->name)
                                                                : std::to_string(value->number));
    return cells;
}

// Whether the line of `row` and `column` holds a name that looks like a
// formula: the weapon's, as named in `named`, or one of `values`.
bool HoldsFormulaLikeName(int row, const Column& column, const std::vector<const Value*>& values, const Table& named) {
    if (LooksLikeFormula(NameTextOf(named.name[row]))) return true;
    if (column.kind != ColumnKind::kName) return false;
    for (const Value* value : values)
        if (value && LooksLikeFormula(NameTextOf(value->name))) return true;
    return false;
}

// `rows` ascending, each once.
std::vector<int> Sorted(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The values of a report's line, as FieldLine takes them: base's, each mod's
// (null where it didn't change the field), the result's.
std::vector<const Value*> ReportValues(const ReportLine& line) {
    std::vector<const Value*> values = {&line.base};
    for (const std::optional<Value>& value : line.mods) values.push_back(value ? &*value : nullptr);
    values.push_back(&line.result);
    return values;
}

}  // namespace

std::string ChangeSetCsv(const ChangeSet& changes, const Table& a, NameCoding coding, const CsvStyle& style) {
    std::string csv;
    AppendCsvLine(csv, kHeader, style);
    for (const Change& change : changes)
        AppendCsvLine(csv, FieldLine(change.row, ChangeColumn(change), {&change.from, &change.to}, a, coding), style);
    return csv;
}

std::vector<int> FormulaLikeNames(const ChangeSet& changes, const Table& a) {
    std::vector<int> rows;
    for (const Change& change : changes)
        if (HoldsFormulaLikeName(change.row, ChangeColumn(change), {&change.from, &change.to}, a))
            rows.push_back(change.row);
    return Sorted(rows);
}

std::vector<int> FormulaLikeNames(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                                  const MergeChoices& choices) {
    std::vector<int> rows;
    for (const ReportLine& line : MergeReport(base, mods, merged, choices))
        if (HoldsFormulaLikeName(line.row, *line.column, ReportValues(line), base)) rows.push_back(line.row);
    return Sorted(rows);
}

std::string MergeReportCsv(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                           const MergeChoices& choices, NameCoding coding, const CsvStyle& style) {
    std::vector<std::string> header = {"row", "weapon", "column", "base"};
    for (const NamedTable& mod : mods) header.push_back(mod.source);
    header.insert(header.end(), {"result", "from", "by"});
    std::string csv;
    AppendCsvLine(csv, header, style);
    for (const ReportLine& line : MergeReport(base, mods, merged, choices)) {
        std::vector<std::string> cells = FieldLine(line.row, *line.column, ReportValues(line), base, coding);
        std::string from;
        for (const std::string& source : line.from) from += (from.empty() ? "" : ";") + source;
        cells.push_back(from.empty() ? "base" : from);
        cells.push_back(line.by);
        AppendCsvLine(csv, cells, style);
    }
    return csv;
}

CsvLoad ReadChangeSetCsv(std::string_view text, const std::string& file, ChangeSet& changes, NameCoding coding) {
    changes.clear();
    return Reader(file, coding, changes).Read(text);
}
