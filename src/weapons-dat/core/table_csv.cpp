/*
 * Reads and writes the weapon table as CSV. Loading runs ReadCsvRecords with one callback. The
 * first record goes to ReadHeader, which fills a Layout with each column's field. Only when that
 * succeeds is a LineLoader made; it takes every later record, places it in a row and hands it to
 * LoadRow. End then reports the lines or rows that never came. All of these steps share one
 * CsvProblems, whose Result is returned. Dumping writes a line of the shown headers, then one line
 * per requested row, each cell from CsvCellText.
 */
#include "table_csv.h"

#include <cstring>
#include <optional>
#include <vector>

#include "cells.h"
#include "csv.h"

namespace {

// The test of a header name that is given both to SeparatorOf and to the CSV reader.
bool IsColumnName(std::string_view name) { return ColumnNamed(name) >= 0; }

// Where each column is in the file's lines.
struct Layout {
    std::vector<int> field;          // for each of Columns(), its field, or -1
    std::vector<std::string> names;  // for each field, what messages call it
    // The field of the first column of `kind`. It is -1 when that column was absent from the
    // header, when no column has that kind, or while `field` is still empty before ReadHeader.
    int Of(ColumnKind kind) const {
        for (std::size_t c = 0; c < field.size(); ++c)
            if (Columns()[c].kind == kind) return field[c];
        return -1;
    }
};

// Passed to WholeRecord with the header's names, as the shape every weapon line is expected to
// have.
constexpr char kAsInTheHeader[] = "fields, as in the header";

// Finds each column's field by its name. False when a column is missing or
// the header is malformed, as then no line can be read.
bool ReadHeader(const CsvRecord& header, Layout& layout, CsvProblems& problems) {
    const std::vector<Column>& columns = Columns();
    // Problems of the header as a whole are placed at its first field's line.
    const int line = header[0].line;
    // Every column starts at -1. A column the header lacks stays -1, and `field[c] >= 0` later
    // shows that a name appeared twice.
    layout.field.assign(columns.size(), -1);
    std::vector<std::size_t> unknown;
    bool good = true;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const CsvField& field = header[i];
        // A field the reader flagged is matched against nothing, so it counts neither as a known
        // column nor as an unknown one.
        const int c = field.problem.empty() ? ColumnNamed(field.text) : -1;
        // `names` gets one entry per header field, in field order, so later messages can index it
        // by field. The entry is the column's own spelling when the field is known, the field's
        // number when it is blank, and its text otherwise.
        layout.names.push_back(c >= 0 ? columns[c].name : field.text.empty() ? FieldNumber(i) : Named(field.text));
        if (!field.problem.empty()) {
            problems.AddInCell(field.line, -1, FieldNumber(i), field.problem);
            good = false;
        } else if (c < 0) {
            unknown.push_back(i);
        } else if (layout.field[c] >= 0) {
            problems.Add(line, "column " + columns[c].name + " is there twice: " + FieldNumber(layout.field[c]) +
                                   " and " + FieldNumber(i));
            good = false;
        } else {
            layout.field[c] = static_cast<int>(i);
        }
    }
    // When not one field names a column, a single message replaces the per-field notes and nothing
    // is read. A header with one malformed field and two unknown ones skips this message, because
    // the malformed field is not counted in `unknown`.
    if (unknown.size() == header.size()) {
        problems.Add(line, "the header line names no column of the weapon table (" + CsvHeaderLine() +
                               "), separated by ',', ';' or tab");
        return false;
    }
    // Unknown columns are only notes. Their fields keep a place in `names` but are never read.
    for (std::size_t i : unknown)
        problems.Note(line, WithHint("column " + FieldNumber(i) + " " + Quoted(header[i].text) +
                                         " is not one of the weapon table's: ignored",
                                     header[i].text, ColumnCandidates()));
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (layout.field[c] < 0 && columns[c].kind != ColumnKind::kRow) {
            problems.Add(line, "the column " + columns[c].name + " is missing");
            good = false;
        }
    // 1.0.0's form: a sheet sorted without its row column would land in the
    // wrong slots, so the placing is said.
    if (good && layout.Of(ColumnKind::kRow) < 0)
        problems.Note(line,
                      "no row column, so the lines are rows 0.." + std::to_string(kWeaponCount - 1) + " in file order");
    return good;
}

// Checks every cell of a weapon line and stores the good ones in `table`'s row.
void LoadRow(const CsvRecord& record, int row, const Layout& layout, NameCoding coding, Table& table,
             CsvProblems& problems) {
    const std::vector<Column>& columns = Columns();
    Value name, stored;
    const CsvField* name_cell = nullptr;
    bool bytes_read = false;
    // Relies on `layout.field[c]` being set for every non-row column, which a true ReadHeader
    // guarantees before any line is loaded.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (column.kind == ColumnKind::kRow) continue;
        const CsvField& cell = record[layout.field[c]];
        Value value;
        const std::string problem = ReadCell(column, cell.text, coding, value);
        // A bad cell is reported and leaves that cell of the row as the fresh Table from
        // LoadTableCsv holds it.
        if (!problem.empty()) {
            problems.AddInCell(cell.line, row, column.name, problem);
        } else if (column.kind == ColumnKind::kName) {
            name = value;
            name_cell = &cell;
        } else if (column.kind == ColumnKind::kNameBytes) {
            stored = value;
            bytes_read = true;
        } else {
            // Number cells go straight into the table. The two name cells are held until both are
            // read, so they can be joined.
            NumberCell(table, row, column) = value.number;
        }
    }
    // The name is joined only when both `name` and `name_bytes` read well. Otherwise
    // `table.name[row]` keeps its earlier value.
    if (!name_cell || !bytes_read) return;
    // name is the text and name_bytes only the tail: a spreadsheet's user
    // renames in name. An edit of name_bytes' text alone is said, as it isn't
    // taken.
    const std::string note = JoinedName(name, stored, coding, table.name[row]);
    if (!note.empty()) problems.Note(name_cell->line, "row " + std::to_string(row) + ": " + note);
}

// The row a line's row cell names, once no other line has named it; -1
// once the reason it can't be placed is reported.
int KeyedRow(const CsvField& cell, int line, std::vector<int>& line_of_row, CsvProblems& problems) {
    const Column& row_column = ColumnOfKind(ColumnKind::kRow);
    Value row;
    const std::string why = ReadCell(row_column, cell.text, NameCoding::kRaw, row);
    if (!why.empty()) {
        problems.AddInCell(cell.line, -1, row_column.name, why);
        return -1;
    }
    if (line_of_row[row.number] > 0) {
        problems.Add(line, "row " + std::to_string(row.number) + " again: line " +
                               std::to_string(line_of_row[row.number]) + " has it too");
        return -1;
    }
    line_of_row[row.number] = line;
    return row.number;
}

// Each weapon line into the row it names, or in line order without a row
// column; one line at a time, then End.
class LineLoader {
public:
    LineLoader(const Layout& layout, NameCoding coding, Table& table, CsvProblems& problems)
        : layout_(layout),
          coding_(coding),
          table_(table),
          problems_(problems),
          row_field_(layout.Of(ColumnKind::kRow)) {}

    // False once no more lines are wanted.
    bool Take(const CsvRecord& record) {
        // `lines_` counts every record taken. Without a row column, the Nth weapon line goes to
        // row N-1.
        int row = lines_++;
        if (row_field_ >= 0) {
            const std::size_t at = static_cast<std::size_t>(row_field_);
            // A line too short to hold the row field, or whose row field is malformed, can't be
            // placed. It is reported against the header's names and skipped, while reading goes
            // on.
            if (at >= record.size() || !record[at].problem.empty()) {
                problems_.WholeRecord(record, layout_.names, -1, kAsInTheHeader);
                return true;
            }
            row = KeyedRow(record[at], record[0].line, line_of_row_, problems_);
        } else if (row == kWeaponCount) {
            problems_.Add(record[0].line, "more than " + std::to_string(kWeaponCount) + " weapon lines");
            return false;
        }
        // Only a placed row whose record passes WholeRecord is loaded. A line with the wrong
        // fields still claims its row in `line_of_row_`.
        if (row >= 0 && problems_.WholeRecord(record, layout_.names, row, kAsInTheHeader))
            LoadRow(record, row, layout_, coding_, table_, problems_);
        return true;
    }

    void End() {
        // The two checks exclude each other by `row_field_`: a count of lines without a row
        // column, and one message per unclaimed row with one.
        if (row_field_ < 0 && lines_ < kWeaponCount)
            problems_.AddForFile("expected " + std::to_string(kWeaponCount) + " weapon lines, got " +
                                 std::to_string(lines_));
        for (int row = 0; row_field_ >= 0 && row < kWeaponCount; ++row)
            if (line_of_row_[row] == 0) problems_.AddForFile("no line for row " + std::to_string(row));
    }

private:
    const Layout& layout_;
    const NameCoding coding_;
    Table& table_;
    CsvProblems& problems_;
    const int row_field_;
    // The line of the record that took each row, or 0 for none.
    std::vector<int> line_of_row_ = std::vector<int>(kWeaponCount, 0);
    int lines_ = 0;
};

}  // namespace

// Written by the same AppendCsvLine as data lines, so the names are quoted as cells would be.
std::string CsvHeaderLine() {
    std::vector<std::string> names;
    for (const Column& column : Columns()) names.push_back(column.name);
    std::string line;
    AppendCsvLine(line, names);
    line.pop_back();  // its LF
    return line;
}

std::string DumpTableCsv(const Table& table, NameCoding coding, const CsvStyle& style) {
    return DumpRowsCsv(table, AllRows(), AllColumns(), coding, style);
}

std::string DumpRowsCsv(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns,
                        NameCoding coding, const CsvStyle& style) {
    return DumpRowsCsv(rows, ShownColumns(table, columns), coding, style);
}

// Each ShownColumn carries its own table, so one dump can set columns of different tables side by
// side. The header line uses the shown headers, not the names in Columns().
std::string DumpRowsCsv(const std::vector<int>& rows, const std::vector<ShownColumn>& columns, NameCoding coding,
                        const CsvStyle& style) {
    std::vector<std::string> cells;
    for (const ShownColumn& shown : columns) cells.push_back(shown.header);
    std::string csv;
    AppendCsvLine(csv, cells, style);
    for (int row : rows) {
        cells.clear();
        for (const ShownColumn& shown : columns)
            cells.push_back(CsvCellText(Columns()[shown.column], *shown.table, row, coding));
        AppendCsvLine(csv, cells, style);
    }
    return csv;
}

// Tested on the name's text, not on its stored bytes.
std::vector<int> FormulaLikeNames(const Table& table) {
    std::vector<int> rows;
    for (int row = 0; row < kWeaponCount; ++row)
        if (LooksLikeFormula(NameTextOf(table.name[row]))) rows.push_back(row);
    return rows;
}

// True when SeparatorOf finds the separator that splits the first line into column names, and at
// least one field is then a known name.
bool NamesTableColumns(std::string_view text) {
    return KnownFields(text, SeparatorOf(text, IsColumnName), IsColumnName) > 0;
}

CsvLoad LoadTableCsv(std::string_view text, const std::string& file, Table& table, NameCoding coding) {
    // Reset first, so that cells which a bad line leaves unread hold the default Table's values,
    // not the caller's old ones.
    table = Table();
    CsvProblems problems(file);
    Layout layout;
    std::optional<LineLoader> lines;
    // The first record is the header. A bad header returns false before any loader is made, so no
    // weapon line is read.
    ReadCsvRecords(text, coding, IsColumnName, problems, [&](const CsvRecord& record) {
        if (lines) return lines->Take(record);
        if (!ReadHeader(record, layout, problems)) return false;
        lines.emplace(layout, coding, table, problems);
        return true;
    });
    // End runs only after a good header, so a failed header doesn't also bring a missing-line
    // message for every row.
    if (lines) lines->End();
    return std::move(problems).Result();
}
