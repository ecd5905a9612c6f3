/*
 * Turns the generic edit language into operations on the weapon table. EditColumns and
 * WeaponValues present each dump column and each row's cells in the language's terms, with both
 * vectors indexed by column position. AssignedNames must run before EditTable: it turns each
 * literal name assignment into stored bytes, and EditTable reads that result by assignment index.
 * EditTable runs EditWeapon on every row, writes selected rows' results into a copy of the table,
 * and gathers faults labelled with their weapon.
 */
#include "edit_table.h"

#include <cstring>

#include "cells.h"

std::vector<EditColumn> EditColumns() {
    std::vector<EditColumn> columns;
    for (const Column& column : Columns()) {
        // Only numeric kinds get a range from NumberRange; both name kinds carry 0..0.
        const bool number = column.kind != ColumnKind::kName && column.kind != ColumnKind::kNameBytes;
        const Range range = number ? NumberRange(column.kind) : Range{0, 0};
        // The row index can be shown but not assigned, and the raw name bytes can't be edited at
        // all.
        const EditUse use = column.kind == ColumnKind::kRow         ? EditUse::kReadOnly
                            : column.kind == ColumnKind::kName      ? EditUse::kText
                            : column.kind == ColumnKind::kNameBytes ? EditUse::kNone
                                                                    : EditUse::kNumber;
        columns.push_back({column.name, use, range.min, range.max, ColumnCaption(column)});
    }
    return columns;
}

std::vector<EditValue> WeaponValues(const Table& table, int row, NameCoding coding) {
    // The kNameBytes entries stay default-constructed.
    std::vector<EditValue> values(Columns().size());
    for (std::size_t c = 0; c < Columns().size(); ++c) {
        const Column& column = Columns()[c];
        if (column.kind == ColumnKind::kRow)
            values[c].number = row;
        else if (column.kind == ColumnKind::kName)
            values[c].text = NameText(table.name[row], coding);
        else if (column.kind != ColumnKind::kNameBytes)
            values[c].number = NumberCell(table, row, column);
    }
    return values;
}

std::string AssignedNames(const Edit& edit, NameCoding coding, std::vector<std::string>& names, std::size_t& wrong) {
    names.assign(edit.assignments.size(), "");
    // `wrong` doubles as the loop index, so an early return leaves it at the failing assignment;
    // on success it ends equal to the assignment count.
    for (wrong = 0; wrong < edit.assignments.size(); ++wrong) {
        const Column& column = Columns()[edit.assignments[wrong].column];
        // Non-name assignments and name=REFERENCE.name (source != 0) keep "".
        if (column.kind != ColumnKind::kName || edit.assignments[wrong].source != 0) continue;
        Value value;
        const std::string why = ReadCell(column, edit.assignments[wrong].text, coding, value);
        if (!why.empty()) return why;
        // strnlen stops at kNameSize because the name may fill every byte with no NUL.
        names[wrong].assign(value.name, strnlen(value.name, kNameSize));
    }
    return "";
}

EditedTable EditTable(const Table& table, const Edit& edit, const std::vector<std::string>& names, NameCoding coding,
                      bool clamp, const std::vector<Table>& references) {
    const std::vector<EditColumn> columns = EditColumns();
    EditedTable edited;
    // Edits land in a copy, so `table` keeps the values every row is judged by.
    edited.table = table;
    for (int row = 0; row < kWeaponCount; ++row) {
        std::vector<std::vector<EditValue>> referenced;
        // referenced[k] comes from references[k], which is why source k+1 later reads
        // references[source - 1].
        for (const Table& reference : references) referenced.push_back(WeaponValues(reference, row, coding));
        const EditOutcome outcome = EditWeapon(edit, columns, WeaponValues(table, row, coding), clamp, referenced);
        // Faults are kept even for rows the condition doesn't select.
        for (const std::string& fault : outcome.faults)
            edited.faults.push_back(WeaponLabel(table, row, coding) + ": " + fault);
        if (!outcome.selected) continue;
        edited.matched.push_back(row);
        edited.clamped += outcome.clamped;
        for (std::size_t i = 0; i < edit.assignments.size(); ++i) {
            const Column& column = Columns()[edit.assignments[i].column];
            const int source = edit.assignments[i].source;
            if (column.kind != ColumnKind::kName)
                NumberCell(edited.table, row, column) = outcome.values[edit.assignments[i].column].number;
            else if (source != 0)
                // All 16 bytes, the tail too, as a patch sheet's name and
                // name_bytes rename it.
                std::memcpy(edited.table.name[row], references[source - 1].name[row], kNameSize);
            else
                PutNameText(edited.table.name[row], names[i]);
        }
    }
    return edited;
}
