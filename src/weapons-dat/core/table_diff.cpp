#include "table_diff.h"

#include <algorithm>
#include <cstring>

#include "cells.h"
#include "change_set.h"

namespace {

// True when the stored bytes differ after both names and their NULs.
bool StoredBytesDiffer(const char (&a)[kNameSize], const char (&b)[kNameSize]) {
    std::size_t covered = std::max(strnlen(a, kNameSize), strnlen(b, kNameSize)) + 1;
    return covered < kNameSize && std::memcmp(a + covered, b + covered, kNameSize - covered) != 0;
}

}  // namespace

std::vector<std::string> DiffLines(const Table& before, const Table& after, NameCoding coding) {
    std::vector<std::string> lines;
    std::string stored_bytes;  // the row's name_bytes line, which comes last as its column does
    int row = -1;
    for (const Change& change : Changes(before, after)) {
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
        if (NameText(from, coding) != NameText(to, coding))
            lines.push_back(weapon + field.name + " " + Quoted(NameText(from, coding)) + " -> " +
                            Quoted(NameText(to, coding)));
        if (StoredBytesDiffer(from, to))
            stored_bytes =
                weapon + ColumnOfKind(ColumnKind::kNameBytes).name + " " + HexBytes(from) + " -> " + HexBytes(to);
    }
    if (!stored_bytes.empty()) lines.push_back(std::move(stored_bytes));
    return lines;
}
