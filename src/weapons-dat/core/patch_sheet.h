// A patch sheet: a CSV of only the cells someone changed, for apply. Its
// header has a row column and any of the table's columns (and weapon, the
// name the row had when the sheet was made); each line sets the cells it
// has in the row it names, an empty cell leaving its cell alone:
//   row;damage
//   3;1000
// It is read as load reads a CSV, and told from a change set by its header:
// a change set's names column, from or to, which no table column is called.
#pragma once

#include <string>
#include <string_view>

#include "change_set.h"
#include "csv_problems.h"
#include "text_coding.h"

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
