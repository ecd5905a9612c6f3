// A change set as CSV, the file a mod author publishes: a header line, then
// one line per changed field:
//   row,weapon,column,from,to
//   3,Gun D21,damage,10524,1000
// `weapon` is the name in the table changed, for people. `column` is dump's
// column name and from/to are as dump writes that cell. The name is one field
// of 16 bytes: column `name` with its text when both values are plain names
// (the text, then zeros), otherwise column `name_bytes` with all 16 bytes of
// each in hex.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "change_set.h"
#include "csv_problems.h"
#include "text_coding.h"

// The CSV of `changes` made against `a`, LF line ends, names in `coding`.
std::string ChangeSetCsv(const ChangeSet& changes, const Table& a, NameCoding coding = NameCoding::kWindows1252);

// The changes of CSV `text` read from `file`, its header's names in any
// case, its text as load takes it. Returns every problem as load reports
// them, "FILE:LINE: row N: column NAME: what is wrong" without the parts that
// don't apply, and load's notes.
CsvLoad ReadChangeSetCsv(std::string_view text, const std::string& file, ChangeSet& changes,
                         NameCoding coding = NameCoding::kWindows1252);
