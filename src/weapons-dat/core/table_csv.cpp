#include "table_csv.h"

#include <cstring>
#include <vector>

#include "cells.h"
#include "csv.h"

namespace {

// The header line's names are known, so the separator is the one of ',', ';'
// and tab that splits it into the most of them; ',' when none does.
char SeparatorOf(std::string_view text) {
    char best = ',';
    int most = 0;
    for (char separator : {',', ';', '\t'}) {
        const std::vector<CsvRecord> header = ParseCsv(text, separator, 1);
        int known = 0;
        if (!header.empty())
            for (const CsvField& field : header[0]) known += ColumnNamed(field.text) >= 0;
        if (known > most) {
            most = known;
            best = separator;
        }
    }
    return best;
}

// Where each column is in the file's lines.
struct Layout {
    std::vector<int> field;          // for each of Columns(), its field, or -1
    std::vector<std::string> names;  // for each field, what messages call it
    int Of(ColumnKind kind) const {
        for (std::size_t c = 0; c < field.size(); ++c)
            if (Columns()[c].kind == kind) return field[c];
        return -1;
    }
};

constexpr char kAsInTheHeader[] = "fields, as in the header";

// Finds each column's field by its name. False when a column is missing or
// the header is malformed, as then no line can be read.
bool ReadHeader(const CsvRecord& header, Layout& layout, CsvProblems& problems) {
    const std::vector<Column>& columns = Columns();
    const int line = header[0].line;
    layout.field.assign(columns.size(), -1);
    std::vector<std::size_t> unknown;
    bool good = true;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const CsvField& field = header[i];
        const int c = field.problem.empty() ? ColumnNamed(field.text) : -1;
        layout.names.push_back(c >= 0 ? columns[c].name : field.text.empty() ? FieldNumber(i) : field.text);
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
    if (unknown.size() == header.size()) {
        problems.Add(line, "the header line names no column of the weapon table (" + CsvHeaderLine() +
                               "), separated by ',', ';' or tab");
        return false;
    }
    for (std::size_t i : unknown)
        problems.Note(line, "column " + FieldNumber(i) + " " + Quoted(header[i].text) +
                                " is not one of the weapon table's: ignored");
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (layout.field[c] < 0 && columns[c].kind != ColumnKind::kRow) {
            problems.Add(line, "the column " + columns[c].name + " is missing");
            good = false;
        }
    return good;
}

// Checks every cell of a weapon line and stores the good ones in `weapon`.
void LoadRow(const CsvRecord& record, int row, const Layout& layout, NameCoding coding, Weapon& weapon,
             CsvProblems& problems) {
    const std::vector<Column>& columns = Columns();
    Value name;
    bool name_read = false, stored_bytes_read = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (column.kind == ColumnKind::kRow) continue;
        const CsvField& cell = record[layout.field[c]];
        Value value;
        const std::string problem = ReadCell(column, cell.text, coding, value);
        if (!problem.empty()) {
            problems.AddInCell(cell.line, row, column.name, problem);
        } else if (column.kind == ColumnKind::kName) {
            name = value;
            name_read = true;
        } else if (column.kind == ColumnKind::kNameBytes) {
            std::memcpy(weapon.name, value.name, kNameSize);
            stored_bytes_read = true;
        } else {
            NumberCell(weapon, column) = value.number;
        }
    }
    // As the editor's grid read: the text and its NUL over the stored bytes,
    // save that a name of all 16 bytes keeps them all.
    if (name_read && stored_bytes_read) {
        const std::size_t length = strnlen(name.name, kNameSize);
        std::memcpy(weapon.name, name.name, length);
        if (length < kNameSize) weapon.name[length] = '\0';
    }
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
// column.
void LoadLines(const std::vector<CsvRecord>& records, const Layout& layout, NameCoding coding, Table& table,
               CsvProblems& problems) {
    const int row_field = layout.Of(ColumnKind::kRow);
    std::vector<int> line_of_row(kWeaponCount, 0);
    int lines = 0;
    for (std::size_t r = 1; r < records.size(); ++r, ++lines) {
        const CsvRecord& record = records[r];
        int row = lines;
        if (row_field >= 0) {
            const std::size_t at = static_cast<std::size_t>(row_field);
            if (at >= record.size() || !record[at].problem.empty()) {
                problems.WholeRecord(record, layout.names, -1, kAsInTheHeader);
                continue;
            }
            row = KeyedRow(record[at], record[0].line, line_of_row, problems);
        } else if (lines == kWeaponCount) {
            problems.Add(record[0].line, "more than " + std::to_string(kWeaponCount) + " weapon lines");
            break;
        }
        if (row >= 0 && problems.WholeRecord(record, layout.names, row, kAsInTheHeader))
            LoadRow(record, row, layout, coding, table.weapons[row], problems);
    }
    if (row_field < 0 && lines < kWeaponCount)
        problems.AddForFile("expected " + std::to_string(kWeaponCount) + " weapon lines, got " + std::to_string(lines));
    for (int row = 0; row_field >= 0 && row < kWeaponCount; ++row)
        if (line_of_row[row] == 0) problems.AddForFile("no line for row " + std::to_string(row));
}

}  // namespace

std::string CsvHeaderLine() {
    std::vector<std::string> names;
    for (const Column& column : Columns()) names.push_back(column.name);
    std::string line;
    AppendCsvLine(line, names);
    line.pop_back();  // its LF
    return line;
}

std::string DumpTableCsv(const Table& table, NameCoding coding) {
    std::string csv = CsvHeaderLine() + '\n';
    std::vector<std::string> cells;
    for (int row = 0; row < kWeaponCount; ++row) {
        cells.clear();
        for (const Column& column : Columns()) cells.push_back(CellText(column, table, row, coding));
        AppendCsvLine(csv, cells);
    }
    return csv;
}

CsvLoad LoadTableCsv(std::string_view text, const std::string& file, Table& table, NameCoding coding) {
    table = Table();
    CsvProblems problems(file);
    const std::vector<CsvRecord> records = ReadCsvRecords(text, coding, SeparatorOf, problems);
    Layout layout;
    if (!records.empty() && ReadHeader(records[0], layout, problems))
        LoadLines(records, layout, coding, table, problems);
    return std::move(problems).Result();
}
