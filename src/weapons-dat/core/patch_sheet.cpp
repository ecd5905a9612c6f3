/*
 * Reads a patch sheet CSV into changes against a table. ReadPatchSheetCsv clears the change set
 * and runs a one-use SheetReader: its Header maps each header field to a column or to weapon, and
 * its Line reads each later record into SheetCells. SheetLineChanges then puts those cells into a
 * copy of the row and adds one change for each field that differs, plus the name whenever a name
 * cell was given; the JSON sheet reader calls it too. Problems and notes collect in the reader's
 * CsvProblems, which Read hands back. IsChangeSetCsv tells a change set from a sheet by its header
 * alone.
 */
#include "patch_sheet.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "cells.h"
#include "csv.h"
#include "table_csv.h"

namespace {

constexpr char kWeaponName[] = "weapon";

bool IsChangeSetOnly(std::string_view name) {
    return SameName(name, "column") || SameName(name, "from") || SameName(name, "to");
}

// Lets ReadCsvRecords recognise a sheet's header names, including weapon, which is no column.
bool IsSheetName(std::string_view name) { return ColumnNamed(name) >= 0 || SameName(name, kWeaponName); }

// Used only to choose the separator in IsChangeSetCsv, so a header of either kind splits as its
// own reader would split it.
bool IsEitherName(std::string_view name) { return IsSheetName(name) || IsChangeSetOnly(name); }

// Keeps what Header learns of the columns (field_of_, weapon_field_, row_field_, names_) for Line
// to read each record by, and keeps line_of_row_ across lines so that a row set twice is caught.
class SheetReader {
public:
    SheetReader(const std::string& file, const Table& table, NameCoding coding, ChangeSet& changes)
        : problems_(file), coding_(coding), table_(table), changes_(changes) {}

    // Can be used once only: the && qualifier and the move of problems_ mean it is called on a
    // temporary, as ReadPatchSheetCsv does.
    CsvLoad Read(std::string_view text) && {
        ReadCsvRecords(
            text, coding_, IsSheetName, problems_, [&](const CsvRecord& record) { return Header(record); },
            [&](const CsvRecord& record) { Line(record); });
        return std::move(problems_).Result();
    }

private:
    // Finds each column by its name, as load does; false when the lines
    // can't be read by it.
    bool Header(const CsvRecord& header) {
        const std::vector<Column>& columns = Columns();
        const int line = header[0].line;
        // Every column starts unmapped, so Line skips any column the header leaves out.
        field_of_.assign(columns.size(), -1);
        bool good = true, known = false, settable = false;
        std::vector<std::size_t> unknown;
        for (std::size_t i = 0; i < header.size(); ++i) {
            const CsvField& field = header[i];
            const int c = field.problem.empty() ? ColumnNamed(field.text) : -1;
            const bool weapon = field.problem.empty() && SameName(field.text, kWeaponName);
            // One name per field, pushed before any continue, so names_ stays aligned with the
            // header's fields: the column's own spelling, weapon, the field's number when its text
            // is empty, else its text.
            names_.push_back(c >= 0               ? columns[c].name
                             : weapon             ? kWeaponName
                             : field.text.empty() ? FieldNumber(i)
                                                  : Named(field.text));
            if (!field.problem.empty()) {
                problems_.AddInCell(field.line, -1, FieldNumber(i), field.problem);
                good = false;
                continue;
            }
            if (c < 0 && !weapon) {
                unknown.push_back(i);
                continue;
            }
            known = true;
            // On a repeat, both field numbers are said and the later field replaces the earlier
            // one in the mapping.
            int& at = weapon ? weapon_field_ : field_of_[c];
            if (at >= 0) {
                problems_.Add(
                    line, "column " + names_.back() + " is there twice: " + FieldNumber(at) + " and " + FieldNumber(i));
                good = false;
            }
            at = static_cast<int>(i);
            // Weapon alone or row alone sets nothing; only a column other than row lets the sheet
            // change a cell.
            settable = settable || (c >= 0 && columns[c].kind != ColumnKind::kRow);
        }
        // The row column's index is found from its own name; this is -1 when the header lacks row,
        // which is reported below.
        row_field_ = field_of_[static_cast<std::size_t>(ColumnNamed(ColumnOfKind(ColumnKind::kRow).name))];
        // A header with no known name is not a sheet at all, and its unknown fields get no notes.
        if (!known) {
            problems_.Add(line, "the header line names neither the weapon table's columns (" + CsvHeaderLine() +
                                    ") nor a change set's (row,weapon,column,from,to), separated by ',', ';' or tab");
            return false;
        }
        std::vector<Candidate> names = ColumnCandidates();
        names.emplace_back(kWeaponName);
        for (std::size_t i : unknown)
            problems_.Note(line, WithHint("column " + FieldNumber(i) + " " + Quoted(header[i].text) +
                                              " is not one of the weapon table's: ignored",
                                          header[i].text, names));
        if (row_field_ < 0) {
            problems_.Add(line, "the column row is missing: each line of a patch sheet names the row it sets");
            good = false;
        }
        if (!settable) {
            problems_.Add(line, "no column to set: the header line names none of the weapon table's columns but row");
            good = false;
        }
        return good;
    }

    // The row a line's row cell names, or -1 once what is wrong is said;
    // `label` the row for its messages, also when another line set it.
    int Row(const CsvField& cell, int& label) {
        const Column& row_column = ColumnOfKind(ColumnKind::kRow);
        Value row;
        // The row cell is a number, so it is read with kRaw whatever coding the sheet uses.
        const std::string why = ReadCell(row_column, cell.text, NameCoding::kRaw, row);
        if (!why.empty()) {
            problems_.AddInCell(cell.line, -1, row_column.name, why);
            return -1;
        }
        // label is set before the duplicate check, so messages about a repeated row still name
        // that row.
        label = row.number;
        // line_of_row_ has one slot per weapon, and 0 means no line has set it; the first line
        // that names a row keeps it, and any later one is refused with the first one's line.
        if (line_of_row_[row.number] > 0) {
            problems_.AddInCell(cell.line, row.number, row_column.name,
                                "line " + std::to_string(line_of_row_[row.number]) + " sets this row already");
            return -1;
        }
        line_of_row_[row.number] = cell.line;
        return row.number;
    }

    // Checks every cell of the line, also where its row can't be placed, so
    // that each problem is said; then the changes of a good one.
    void Line(const CsvRecord& record) {
        const std::size_t row_at = static_cast<std::size_t>(row_field_);
        int label = -1;
        // When the row cell is missing or broken, the record is still checked field by field, just
        // with no row to name.
        if (row_at >= record.size() || !record[row_at].problem.empty()) {
            problems_.WholeRecord(record, names_, -1, "fields, as in the header");
            return;
        }
        const int row = Row(record[row_at], label);
        // A row refused by Row does not stop here, so its cells are still checked; only
        // WholeRecord's rejection of the record ends the line.
        if (!problems_.WholeRecord(record, names_, label, "fields, as in the header")) return;
        SheetCells cells;
        const CsvField* name_bytes_cell = nullptr;
        bool good = true;
        for (std::size_t c = 0; c < Columns().size(); ++c) {
            const Column& column = Columns()[c];
            if (field_of_[c] < 0 || column.kind == ColumnKind::kRow) continue;
            const CsvField& cell = record[field_of_[c]];
            if (Trimmed(cell.text).empty()) continue;  // left as it is
            Value value;
            const std::string why = ReadCell(column, cell.text, coding_, value);
            if (!why.empty()) {
                problems_.AddInCell(cell.line, label, column.name, why);
                good = false;
                continue;
            }
            cells.values[c] = value;
            // The name_bytes cell is kept so that a note about it can point at its line.
            if (column.kind == ColumnKind::kNameBytes) name_bytes_cell = &cell;
        }
        // The weapon cell is read as a name in the sheet's coding into made_on; it sets no field.
        if (weapon_field_ >= 0 && !Trimmed(record[weapon_field_].text).empty()) {
            Value value;
            const std::string why =
                ReadCell(ColumnOfKind(ColumnKind::kName), record[weapon_field_].text, coding_, value);
            if (why.empty())
                cells.made_on = value;
            else
                problems_.AddInCell(record[weapon_field_].line, label, kWeaponName, why);
            good = good && why.empty();
        }
        // Only a line with a usable row and every cell read adds changes; nothing of any other
        // line is kept.
        if (row < 0 || !good) return;
        const std::string note = SheetLineChanges(table_, row, cells, coding_, changes_);
        // SheetLineChanges returns a note only when a name_bytes value was given, and the loop
        // above set name_bytes_cell whenever it stored one, so the pointer is set here.
        if (!note.empty()) problems_.Note(name_bytes_cell->line, "row " + std::to_string(row) + ": " + note);
    }

    CsvProblems problems_;
    const NameCoding coding_;
    const Table& table_;
    ChangeSet& changes_;
    std::vector<int> field_of_;       // for each of Columns(), its field, or -1
    int weapon_field_ = -1;           // the weapon column's field, or -1
    int row_field_ = -1;              // the row column's field
    std::vector<std::string> names_;  // for each field, what messages call it
    std::vector<int> line_of_row_ = std::vector<int>(kWeaponCount, 0);
};

}  // namespace

// One empty optional per column, so values is indexed as Columns() is.
SheetCells::SheetCells() : values(Columns().size()) {}

std::string SheetLineChanges(const Table& table, int row, const SheetCells& cells, NameCoding coding,
                             ChangeSet& changes) {
    // The row is edited as a detached Weapon and then put into a copy of the table, so FieldValue
    // reads before and after the same way.
    Weapon weapon = RowOf(table, row);
    const std::optional<Value>* name = nullptr;
    const std::optional<Value>* name_bytes = nullptr;
    for (std::size_t c = 0; c < Columns().size(); ++c) {
        const Column& column = Columns()[c];
        // Name and name_bytes are only noted here, because their order matters below; every other
        // number goes straight into its cell.
        if (!cells.values[c] || column.kind == ColumnKind::kRow) continue;
        if (column.kind == ColumnKind::kName)
            name = &cells.values[c];
        else if (column.kind == ColumnKind::kNameBytes)
            name_bytes = &cells.values[c];
        else
            NumberCell(weapon, column) = cells.values[c]->number;
    }
    std::string note;
    // name_bytes is copied first and whole, so a name given too lands over it: the name's text and
    // its NUL, then name_bytes' own bytes after that point.
    if (name_bytes) std::memcpy(weapon.name, (*name_bytes)->name, kNameSize);
    if (name) {
        // As load takes the two cells: name is the text, name_bytes only
        // the tail, and an edit of name_bytes' text alone is said.
        const std::string_view text = NameTextOf((*name)->name), own_text = NameTextOf(weapon.name);
        // Said only when both were given and name_bytes carried a text of its own that differs; an
        // empty own text, or the same text, is no conflict.
        if (name_bytes && !own_text.empty() && own_text != text)
            note = "name " + Quoted(NameText((*name)->name, coding)) + " taken; name_bytes' own text " +
                   Quoted(NameText(weapon.name, coding)) + " was not used";
        PutNameText(weapon.name, text);
    }
    Table patched = table;
    PutRow(patched, row, weapon);
    for (std::size_t field = 0; field < Fields().size(); ++field) {
        const Value from = FieldValue(table, row, field), to = FieldValue(patched, row, field);
        // A name given is kept even when the row has it already: apply
        // takes a row renamed by the sheet as the weapon it was made on.
        if (from != to || (field == NameField() && (name || name_bytes)))
            changes.push_back(
                {row, field, from, to, cells.made_on, field == NameField() && KeepsTail(from.name, to.name)});
    }
    return note;
}

bool IsChangeSetCsv(std::string_view text, NameCoding coding) {
    std::string decoded, note;
    int note_line = 0;
    // Decoded as the readers decode it; the decoding's note and its line are not used here.
    text = TextInUtf8(text, coding, decoded, note_line, note);
    const CsvRecord header = FirstCsvRecord(text, SeparatorOf(text, IsEitherName));
    // A field with a problem counts for neither kind; for example, row;column;from gives true.
    return std::any_of(header.begin(), header.end(),
                       [](const CsvField& field) { return field.problem.empty() && IsChangeSetOnly(field.text); });
}

CsvLoad ReadPatchSheetCsv(std::string_view text, const std::string& file, const Table& table, ChangeSet& changes,
                          NameCoding coding) {
    // The set is emptied first, so it ends up holding only this sheet's changes.
    changes.clear();
    return SheetReader(file, table, coding, changes).Read(text);
}
