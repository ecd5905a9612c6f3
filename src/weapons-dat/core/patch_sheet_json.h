// A patch sheet in JSON, for apply: weapon rows that name some columns, in
// any shape a table's JSON takes (json_values.h). Each row sets the cells it
// has, as a CSV sheet's line does: a key absent, or a text of nothing but
// spaces, leaves the field; weapon, when given, is the name the row had.
#pragma once

#include <string>

#include "change_set.h"
#include "csv_problems.h"
#include "json_values.h"
#include "text_coding.h"

// The form ReadJson reads a patch sheet by: the table's, weapon a key too.
const JsonForm& PatchSheetJsonForm();

// What stopped the read of the patch sheet `read`: a number too large for a
// double at a row's column said as that column refuses any number, else the
// error.
std::string PatchSheetStoppedBy(const JsonRead& read, NameCoding coding);

// The changes the patch sheet `read` (read by PatchSheetJsonForm) makes to
// `table`, as ReadPatchSheetCsv makes a CSV sheet's, into `changes`; every
// problem and note to `problems`, as a JSON table's are said.
void ReadPatchSheetJson(const JsonRead& read, const Table& table, NameCoding coding, ChangeSet& changes,
                        CsvProblems& problems);
