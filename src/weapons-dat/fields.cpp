/*
 * Builds the list of fields that diff and merge compare from Columns(), without row and
 * name_bytes, and converts between the program's weapon table and a flat Table of text values.
 * CurrentTable and StoreTable walk rows, then fields in Fields() order, the order Table::At
 * indexes. The lookups fall back to field 0 or the last column when nothing matches.
 */
#include "fields.h"

#include <cstring>

namespace {

std::vector<Column> MakeFields() {
    std::vector<Column> fields;
    for (const Column& column : Columns())
        if (column.kind != ColumnKind::kRow && column.kind != ColumnKind::kNameBytes) fields.push_back(column);
    return fields;
}

}  // namespace

const std::vector<Column>& Fields() {
    // Built on the first call and kept, so every index into Fields() stays valid across calls.
    static const std::vector<Column> fields = MakeFields();
    return fields;
}

std::size_t NameField() {
    for (std::size_t i = 0; i < Fields().size(); ++i)
        if (Fields()[i].kind == ColumnKind::kName) return i;
    return 0;
}

std::size_t FieldOf(const Column& column) {
    if (column.kind == ColumnKind::kNameBytes) return NameField();
    for (std::size_t i = 0; i < Fields().size(); ++i)
        if (Fields()[i].name == column.name) return i;
    return 0;
}

const Column& ColumnOfKind(ColumnKind kind) {
    for (const Column& column : Columns())
        if (column.kind == kind) return column;
    return Columns().back();
}

// The value must hold at least kNameSize bytes, as the name values CurrentTable makes do.
const char (&StoredName(const Value& name))[kNameSize] {
    return *reinterpret_cast<const char(*)[kNameSize]>(name.data());
}

Table CurrentTable() {
    Table table;
    for (int row = 0; row < kWeaponCount; ++row)
        for (const Column& field : Fields())
            table.values.push_back(field.kind == ColumnKind::kName ? Value(val_name[row], kNameSize)
                                                                   : CellText(field, row, NameCoding::kRaw));
    return table;
}

void StoreTable(const Table& table) {
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t i = 0; i < Fields().size(); ++i) {
            const Value& value = table.At(row, i);
            if (Fields()[i].kind == ColumnKind::kName)
                std::memcpy(val_name[row], value.data(), kNameSize);
            else
                NumberCell(Fields()[i], row) = std::stoi(value);
        }
}

bool IsPlainName(const Value& name) {
    // "Gun" then 13 zeros is plain; "Gun", a zero, then 'x' is not. A name with no NUL in its
    // bytes counts as plain.
    return name.find_first_not_of('\0', strnlen(name.data(), kNameSize)) == std::string::npos;
}

std::string ValueText(const Column& field, const Value& value) {
    if (field.kind != ColumnKind::kName) return value;
    return IsPlainName(value) ? Quoted(NameText(StoredName(value), NameCoding::kWindows1252))
                              : HexBytes(StoredName(value));
}

std::string WeaponLabel(const Table& table, int row, NameCoding coding) {
    return "row " + std::to_string(row) + " " + Quoted(NameText(StoredName(table.At(row, NameField())), coding));
}
