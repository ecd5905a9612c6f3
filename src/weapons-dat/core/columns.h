// The weapon table's columns, as dump's CSV has them, and the fields the
// change sets compare.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hints.h"

enum class ColumnKind { kRow, kId, kName, kStat, kByte, kNameBytes };

struct Column {
    std::string name;
    ColumnKind kind;
    int index;  // which stat or byte value; 0 for the others
};

// The columns in file order: row (the weapon's slot in the file, the key a
// line is placed by, not a value of the table), id, name, the stats in the
// table's order, the byte values val0..val14, name_bytes. Their one list.
const std::vector<Column>& Columns();

// Every row, in order, and every column's index in Columns(): the whole
// table, where a command takes some rows and columns of it.
std::vector<int> AllRows();
std::vector<std::size_t> AllColumns();

// The first column of Columns() of `kind`.
const Column& ColumnOfKind(ColumnKind kind);

// Smallest and largest value a number column's file field holds.
struct Range {
    int min;
    int max;
};
Range NumberRange(ColumnKind kind);

// Whether two names are the same in any case, spaces around them ignored (a
// header typed as "row, id"), and the column of Columns() called `name` so,
// or -1.
bool SameName(std::string_view a, std::string_view b);
int ColumnNamed(std::string_view name);

// Columns() as the names a hint chooses from, each stat with the caption
// the editor's grid shows over it.
std::vector<Candidate> ColumnCandidates();

// The caption over a stat in the editor's grid, or "" (the other columns
// have none).
std::string ColumnCaption(const Column& column);

// The fields diff, apply, merge and the git driver compare: Columns()
// without row (the key, not a value) and name_bytes, in the same order; the
// name column stands for all 16 stored bytes, so a change after the name's
// NUL is never lost or applied half.
const std::vector<Column>& Fields();

// Where the name is in Fields(), and the field a column's cells belong to:
// name_bytes's is the name's.
std::size_t NameField();
std::size_t FieldOf(const Column& column);
