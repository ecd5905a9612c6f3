/*
 * Moves weapon data between the table, a detached Weapon and a single-field Value. NumberCell
 * reaches a number column's storage in a table or in a Weapon through one template per container,
 * so const and mutable access share the same dispatch by kind. RowOf and PutRow copy a whole row
 * through it; FieldValue and SetFieldValue copy one field. Names are handled as their raw bytes,
 * with helpers for the text up to the NUL and for the tail after it.
 */
#include "table.h"

#include <cstring>

#include "cell_reading.h"

// Two tables are equal when every field of Fields() matches in every row, with names compared by
// all their bytes.
bool operator==(const Table& a, const Table& b) {
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field)
            if (FieldValue(a, row, field) != FieldValue(b, row, field)) return false;
    return true;
}

namespace {

// auto& deduces int& or const int& from SomeTable, so one body serves both NumberCell overloads; a
// stat is stored as stats[stat][row], a byte goes through WeaponByte, and any other kind reaches
// id, so callers must not pass the name column.
template <typename SomeTable>
auto& NumberIn(SomeTable& table, int row, const Column& column) {
    if (column.kind == ColumnKind::kStat) return table.stats[column.index][row];
    if (column.kind == ColumnKind::kByte) return WeaponByte(table, row, column.index);
    return table.id[row];
}

template <typename SomeWeapon>
auto& NumberIn(SomeWeapon& weapon, const Column& column) {
    if (column.kind == ColumnKind::kStat) return weapon.stats[column.index];
    if (column.kind == ColumnKind::kByte) return weapon.bytes[column.index];
    return weapon.id;
}

}  // namespace

Weapon RowOf(const Table& table, int row) {
    Weapon weapon;
    std::memcpy(weapon.name, table.name[row], kNameSize);
    for (const Column& column : Fields())
        if (column.kind != ColumnKind::kName) NumberCell(weapon, column) = NumberCell(table, row, column);
    return weapon;
}

void PutRow(Table& table, int row, const Weapon& weapon) {
    std::memcpy(table.name[row], weapon.name, kNameSize);
    for (const Column& column : Fields())
        if (column.kind != ColumnKind::kName) NumberCell(table, row, column) = NumberCell(weapon, column);
}

int& NumberCell(Table& table, int row, const Column& column) { return NumberIn(table, row, column); }

int NumberCell(const Table& table, int row, const Column& column) { return NumberIn(table, row, column); }

int& NumberCell(Weapon& weapon, const Column& column) { return NumberIn(weapon, column); }

int NumberCell(const Weapon& weapon, const Column& column) { return NumberIn(weapon, column); }

bool operator==(const Value& a, const Value& b) {
    // Both members are compared; FieldValue leaves the unused one at its zero default, so two
    // values of the same field compare by that field alone.
    return a.number == b.number && std::memcmp(a.name, b.name, kNameSize) == 0;
}

Value NumberValue(int number) {
    Value value;
    value.number = number;
    return value;
}

Value NameValue(const char (&name)[kNameSize]) {
    Value value;
    std::memcpy(value.name, name, kNameSize);
    return value;
}

Value FieldValue(const Table& table, int row, std::size_t field) {
    const Column& column = Fields()[field];
    return column.kind == ColumnKind::kName ? NameValue(table.name[row]) : NumberValue(NumberCell(table, row, column));
}

void SetFieldValue(Table& table, int row, std::size_t field, const Value& value) {
    const Column& column = Fields()[field];
    if (column.kind == ColumnKind::kName)
        std::memcpy(table.name[row], value.name, kNameSize);
    else
        NumberCell(table, row, column) = value.number;
}

bool IsPlainName(const char (&name)[kNameSize]) {
    // Scans from the first NUL to the end; a name of 16 bytes with no NUL scans nothing and counts
    // as plain.
    for (std::size_t at = strnlen(name, kNameSize); at < kNameSize; ++at)
        if (name[at] != '\0') return false;
    return true;
}

std::string_view NameTextOf(const char (&name)[kNameSize]) { return {name, strnlen(name, kNameSize)}; }

void PutNameText(char (&stored)[kNameSize], std::string_view text) { PutNameBytes(stored, text.data(), text.size()); }

// With from as Knife\0ZZ followed by zeros, a to of Axe\0e\0ZZ gives true, since putting Axe and
// its NUL over from leaves e\0ZZ; a to of Axe\0 followed by zeros gives false.
bool KeepsTail(const char (&from)[kNameSize], const char (&to)[kNameSize]) {
    char renamed[kNameSize];
    std::memcpy(renamed, from, kNameSize);
    PutNameText(renamed, NameTextOf(to));
    return std::memcmp(renamed, to, kNameSize) == 0;
}
