/*
 * Compares two weapon-table images field by field. Each image is decoded into the shared table in
 * turn, and every column's text and the raw name arrays are copied out before the next decode
 * overwrites them. DiffImages then walks the rows and columns in order and emits one line for each
 * cell whose text differs.
 */
#include "table_diff.h"

#include <algorithm>
#include <cstring>

#include "table_csv.h"
#include "weapons_dat.h"

namespace {

struct TableText {
    std::vector<std::string> cells[kWeaponCount];  // in Columns() order
    char names[kWeaponCount][kNameSize];
};

// DecodeWeapons fills shared state that CellText and val_name read, so cells and names must be
// copied here, before the other image is decoded.
TableText Decoded(const unsigned char* image, NameCoding coding) {
    DecodeWeapons(image);
    TableText table;
    for (int row = 0; row < kWeaponCount; ++row)
        for (const Column& column : Columns()) table.cells[row].push_back(CellText(column, row, coding));
    std::memcpy(table.names, val_name, sizeof val_name);
    return table;
}

// True when the stored bytes differ after both names and their NULs.
bool StoredBytesDiffer(const char (&a)[kNameSize], const char (&b)[kNameSize]) {
    // Example: "Axe" and "Bow" give covered 4, so bytes 4 to 15 are compared. A 16-byte name with
    // no NUL gives covered 17, which is not below kNameSize, so the result is false.
    std::size_t covered = std::max(strnlen(a, kNameSize), strnlen(b, kNameSize)) + 1;
    return covered < kNameSize && std::memcmp(a + covered, b + covered, kNameSize - covered) != 0;
}

}  // namespace

std::vector<std::string> DiffImages(const unsigned char* a, const unsigned char* b, NameCoding coding) {
    const TableText before = Decoded(a, coding);
    const TableText after = Decoded(b, coding);
    const std::vector<Column>& columns = Columns();
    std::vector<std::string> lines;
    for (int row = 0; row < kWeaponCount; ++row) {
        // The label uses the name from `a`, so a renamed row is still labelled by its old name on
        // both sides.
        const std::string weapon = "row " + std::to_string(row) + " " + Quoted(NameText(before.names[row], coding)) + ": ";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string old_text = before.cells[row][i];
            std::string new_text = after.cells[row][i];
            if (old_text == new_text) continue;
            // A name-bytes cell that differs only inside the names is already shown by the name
            // column, so it is listed only when the bytes beyond both names differ.
            if (columns[i].kind == ColumnKind::kNameBytes && !StoredBytesDiffer(before.names[row], after.names[row]))
                continue;
            if (columns[i].kind == ColumnKind::kName) {
                old_text = Quoted(old_text);
                new_text = Quoted(new_text);
            }
            lines.push_back(weapon + columns[i].name + " " + old_text + " -> " + new_text);
        }
    }
    return lines;
}
