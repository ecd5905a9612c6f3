/*
 * Turns Changes between two tables into lines for people, one per changed field, kept in the order
 * Changes yields them. A name change can give two lines, with the stored-bytes line held back
 * until its row ends.
 */
#include "table_diff.h"

#include "cells.h"
#include "change_set.h"

std::vector<std::string> DiffLines(const Table& before, const Table& after, NameCoding coding) {
    std::vector<std::string> lines;
    std::string stored_bytes;  // the row's name_bytes line, which comes last as its column does
    int row = -1;
    for (const Change& change : Changes(before, after)) {
        // On a new row, the previous row's pending `name_bytes` line is flushed first, so it
        // follows that row's other lines.
        if (change.row != row) {
            if (!stored_bytes.empty()) lines.push_back(std::move(stored_bytes));
            stored_bytes.clear();
            row = change.row;
        }
        const std::string weapon = WeaponLabel(before, row, coding) + ": ";
        const Column& field = Fields()[change.field];
        if (field.kind != ColumnKind::kName) {
            lines.push_back(weapon + field.name + " " + ValueText(field, change.from) + " -> " +
                            ValueText(field, change.to));
            continue;
        }
        const char(&from)[kNameSize] = change.from.name;
        const char(&to)[kNameSize] = change.to.name;
        // The text line appears only when the name reads differently. When only the tail bytes
        // changed, the row gets just the `name_bytes` line.
        if (NameText(from, coding) != NameText(to, coding))
            lines.push_back(weapon + field.name + " " + Quoted(NameText(from, coding)) + " -> " +
                            Quoted(NameText(to, coding)));
        if (!KeepsTail(from, to))
            stored_bytes =
                weapon + ColumnOfKind(ColumnKind::kNameBytes).name + " " + HexBytes(from) + " -> " + HexBytes(to);
    }
    // Flushes the last row's pending `name_bytes` line.
    if (!stored_bytes.empty()) lines.push_back(std::move(stored_bytes));
    return lines;
}

std::string DiffText(const Table& a, const Table& b, NameCoding coding) {
    std::string text;
    for (const std::string& line : DiffLines(a, b, coding)) text += line + '\n';
    return text;
}
