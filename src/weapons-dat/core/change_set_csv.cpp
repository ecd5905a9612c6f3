#include "change_set_csv.h"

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

std::string ChangeSetCsv(const ChangeSet& changes, const Table& a, NameCoding coding) {
    std::string csv;
    AppendCsvLine(csv, kHeader);
    for (const Change& change : changes) {
        std::vector<std::string> cells = {std::to_string(change.row), NameText(a.weapons[change.row].name, coding)};
        const Column& field = Fields()[change.field];
        if (field.kind != ColumnKind::kName) {
            cells.insert(cells.end(),
                         {field.name, std::to_string(change.from.number), std::to_string(change.to.number)});
        } else if (IsPlainName(change.from.name) && IsPlainName(change.to.name)) {
            cells.insert(cells.end(),
                         {field.name, NameText(change.from.name, coding), NameText(change.to.name, coding)});
        } else {
            cells.insert(cells.end(), {ColumnOfKind(ColumnKind::kNameBytes).name, HexBytes(change.from.name),
                                       HexBytes(change.to.name)});
        }
        AppendCsvLine(csv, cells);
    }
    return csv;
}

CsvLoad ReadChangeSetCsv(std::string_view text, const std::string& file, ChangeSet& changes, NameCoding coding) {
    changes.clear();
    return Reader(file, coding, changes).Read(text);
}
