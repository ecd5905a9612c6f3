// A change set as CSV, the file a mod author publishes: a header line, then
// one line per changed field:
//   row,weapon,column,from,to
//   3,Gun D21,damage,10524,1000
// `weapon` is the name in the table changed, for people. `column` is dump's
// column name and from/to are as dump writes that cell. A rename is column
// `name` with the two texts whenever to is from with to's text put over it,
// as load renames; any other change of the name's 16 bytes, its tail's, is
// column `name_bytes` with all 16 bytes of each in hex.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "change_set.h"
#include "csv.h"
#include "csv_problems.h"
#include "text_coding.h"

// The CSV of `changes` made against `a`, names in `coding`: comma-separated
// with LF line ends, unless `style` says otherwise.
std::string ChangeSetCsv(const ChangeSet& changes, const Table& a, NameCoding coding = NameCoding::kWindows1252,
                         const CsvStyle& style = {});

// The rows of the change set's lines that hold a name looking like a formula
// (LooksLikeFormula): the weapon, as named in `a`, or a name's from or to.
// Ascending, each once.
std::vector<int> FormulaLikeNames(const ChangeSet& changes, const Table& a);

// For every field that at least one mod changes, one line of
//   row,weapon,column,base,MOD...,result,from,by
// with a column per mod, named by its source: its value when it changed the
// field, else empty; `result` the value of `merged`, `from` the mods whose
// value it is, in order, separated by ';', or "base" when it is BASE's value
// (MergeReport's from, by `choices`), and `by` how it was decided
// (MergeReport's by: take, prefer, drop, only, empty for an open conflict).
// The weapon is named as in `base`; values are as dump writes them. The name
// is merge's two fields: a line `name` of the texts of the mods that changed
// it, and a line `name_bytes` of the bytes of those that changed its tail.
std::string MergeReportCsv(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                           const MergeChoices& choices, NameCoding coding = NameCoding::kWindows1252,
                           const CsvStyle& style = {});

// The rows of the report's lines that hold a name looking like a formula:
// the weapon, as named in `base`, or a name's value. Ascending, each once.
std::vector<int> FormulaLikeNames(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                                  const MergeChoices& choices);

// The changes of CSV `text` read from `file`, its header's names in any
// case, its text as load takes it. Returns every problem as load reports
// them, "FILE:LINE: row N: column NAME: what is wrong" without the parts that
// don't apply, and load's notes.
CsvLoad ReadChangeSetCsv(std::string_view text, const std::string& file, ChangeSet& changes,
                         NameCoding coding = NameCoding::kWindows1252);
