// The weapon table as the tool holds it: the editor's table type, one value
// per file that every command reads, compares and writes.
#pragma once

#include <cstddef>
#include <string_view>

#include "columns.h"
#include "weapon_table.h"

using Table = WeaponTable;  // rows are the weapons' slots in the file

bool operator==(const Table& a, const Table& b);
inline bool operator!=(const Table& a, const Table& b) { return !(a == b); }

// One weapon's fields apart from any table: a row read whole before it is
// put in one.
struct Weapon {
    int id;
    char name[kNameSize];   // the stored bytes, NUL-terminated when shorter
    int stats[kStatCount];  // in the stat block's order, range first
    int bytes[kByteCount];
};

Weapon RowOf(const Table& table, int row);
void PutRow(Table& table, int row, const Weapon& weapon);

// The number behind a number column's cell (id, a stat, a byte value).
int& NumberCell(Table& table, int row, const Column& column);
int NumberCell(const Table& table, int row, const Column& column);
int& NumberCell(Weapon& weapon, const Column& column);
int NumberCell(const Weapon& weapon, const Column& column);

// One field's value, a field of Fields(): a number, or the name's 16 bytes.
struct Value {
    int number = 0;             // any field but the name
    char name[kNameSize] = {};  // the name field
};

bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

Value NumberValue(int number);
Value NameValue(const char (&name)[kNameSize]);

Value FieldValue(const Table& table, int row, std::size_t field);
void SetFieldValue(Table& table, int row, std::size_t field, const Value& value);

// Whether a name's 16 bytes are all that load makes of its text alone: the
// text, then zeros.
bool IsPlainName(const char (&name)[kNameSize]);

// A stored name's text: its bytes up to the first NUL, all 16 if none. The
// bytes after that NUL are its tail, which the game never shows.
std::string_view NameTextOf(const char (&name)[kNameSize]);

// Puts `text` (at most kNameSize bytes) and its NUL over `stored`, as the
// editor saves a name: the tail past the NUL stays, and 16 bytes take all.
void PutNameText(char (&stored)[kNameSize], std::string_view text);

// Whether `to` is `from` with to's text put over it: a rename that keeps the
// tail, which its text alone says.
bool KeepsTail(const char (&from)[kNameSize], const char (&to)[kNameSize]);
