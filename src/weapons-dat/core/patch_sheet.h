// A patch sheet: a CSV of only the cells someone changed, for apply. Its
// header has a row column and any of the table's columns (and weapon, the
// name the row had when the sheet was made); each line sets the cells it
// has in the row it names, an empty cell leaving its cell alone:
//   row;damage
//   3;1000
// It is read as load reads a CSV, and told from a change set by its header:
// a change set's names column, from or to, which no table column is called.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "change_set.h"
#include "csv_problems.h"
#include "text_coding.h"

// One line of a patch sheet, its cells read, in CSV or JSON: the value of
// each of Columns() it sets (none where it leaves the field), and the name of
// the weapon it was made on, when it gives one.
struct SheetCells {
    SheetCells();
    std::vector<std::optional<Value>> values;
    std::optional<Value> made_on;
};

// The changes that `cells`, a patch sheet's line for `row`, make to `table`,
// added to `changes`: one for every field given another value, and the name
// whenever it is given. A name's text and a NUL go over the stored bytes (over
// name_bytes, when that is given too), as load puts them. Returns, when
// name_bytes' own text is another name than name's, what to say of it
// (`name "Épée" taken; name_bytes' own text "Gun D21" was not used`), else "".
std::string SheetLineChanges(const Table& table, int row, const SheetCells& cells, NameCoding coding,
                             ChangeSet& changes);

// Whether CSV `text` is a change set rather than a patch sheet: its header
// line, read as both readers read it, names column, from or to.
bool IsChangeSetCsv(std::string_view text, NameCoding coding = NameCoding::kWindows1252);

// The changes patch sheet `text`, read from `file`, makes to `table`: one for
// every cell that gives its field another value, from the field's value in
// `table`, for the weapon its line's weapon cell names, when it has one. A
// name cell's text and a NUL go over the stored bytes, as load puts them.
// Returns every problem as load reports them ("FILE:LINE: row N: column C:
// what is wrong") and load's notes; with problems, `changes` is only partly
// read.
CsvLoad ReadPatchSheetCsv(std::string_view text, const std::string& file, const Table& table, ChangeSet& changes,
                          NameCoding coding = NameCoding::kWindows1252);
