// The edit language on the weapon table: dump's columns as the language
// sees them, a weapon's values by them, and an edit made on every weapon at
// once. No I/O: the command says what these find.
#pragma once

#include <string>
#include <vector>

#include "edit_language.h"
#include "table.h"
#include "text_coding.h"

// dump's columns as the edit language uses them, in the same order.
std::vector<EditColumn> EditColumns();

// A weapon's values by column, its name as dump writes it in `coding`.
std::vector<EditValue> WeaponValues(const Table& table, int row, NameCoding coding);

// Each assignment of a name, its text as load reads a name cell: the bytes
// that, with a NUL, go over the stored ones; "" for the other assignments
// and for name=REFERENCE.name, which takes the other name's bytes whole.
// Returns what is wrong with the first that can't be stored, or "", and
// which it is in `wrong`.
std::string AssignedNames(const Edit& edit, NameCoding coding, std::vector<std::string>& names, std::size_t& wrong);

struct EditedTable {
    Table table;
    std::vector<int> matched;  // the rows the condition selects
    int clamped = 0;
    std::vector<std::string> faults;  // each with its weapon, as "row 3 "Gun D21": ..."
};

// `edit` made on every weapon of `table`, each from its values before the
// call and the same row's in each of `references`, the tables the edit's
// references name in their order; `names` as AssignedNames gives them, and
// name=REFERENCE.name the other table's 16 stored bytes of the row. With
// faults, `table` is only partly edited and nothing of it is to be written.
EditedTable EditTable(const Table& table, const Edit& edit, const std::vector<std::string>& names, NameCoding coding,
                      bool clamp, const std::vector<Table>& references = {});
