// The fields diff, apply, merge and the git driver compare: dump's columns,
// save that the name and its stored bytes are one field of all 16 bytes, so
// a change after the name's NUL is never lost or applied half.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "table_csv.h"

// Columns() without row (the key, not a value) and name_bytes, in the same
// order; the name column stands for all 16 stored bytes.
const std::vector<Column>& Fields();

// A field's value: a number as dump writes it, or the name's 16 bytes.
using Value = std::string;

// Every field of every weapon.
struct Table {
    std::vector<Value> values;  // row by row, Fields() order within a row
    const Value& At(int row, std::size_t field) const { return values[row * Fields().size() + field]; }
    Value& At(int row, std::size_t field) { return values[row * Fields().size() + field]; }
};

// Where the name is in Fields(), and the field a column's cells belong to:
// name_bytes's is the name's.
std::size_t NameField();
std::size_t FieldOf(const Column& column);

// The first column of Columns() of `kind`.
const Column& ColumnOfKind(ColumnKind kind);

// A name value's 16 bytes, as the table's name elements are typed.
const char (&StoredName(const Value& name))[kNameSize];

// The program's table as a Table, and back.
Table CurrentTable();
void StoreTable(const Table& table);

// Whether a name's 16 bytes are all that load makes of its text alone: the
// text, then zeros.
bool IsPlainName(const Value& name);

// A value for messages: a number as it is, a plain name quoted as dump
// writes it, any other name as its 16 bytes in hex.
std::string ValueText(const Column& field, const Value& value);

// `row 3 "Gun D21"`: the row and its name in `table`, for messages.
std::string WeaponLabel(const Table& table, int row, NameCoding coding = NameCoding::kWindows1252);
