// Change sets, conflicts and merge's report as JSON, for scripts. A change
// set is {"changes": [{"row", "weapon", "column", "from", "to"}...]}, each
// as a line of the change set's CSV has it: numbers as numbers, a rename in
// column name as the two texts, any other change of the name (of its tail) in
// column name_bytes as 16 bytes in hex, weapon the name in the table changed;
// a rename that changes the tail too is both, its texts then its bytes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "change_set.h"
#include "csv_problems.h"
#include "text_coding.h"

// Counts a document starts with, such as {"matched", 4}, in order.
using JsonCounts = std::vector<std::pair<std::string, int>>;

// The document of `changes` made against `a`: `counts`, then "changes".
std::string ChangeSetJson(const ChangeSet& changes, const Table& a, const JsonCounts& counts = {});

// What became of a command's result file, as its lines on standard error
// say it.
struct ResultWrite {
    bool written = false;    // OUT was replaced by the result ("OUT was written")
    bool unchanged = false;  // OUT held the result already, left alone ("OUT unchanged")
    std::string backup;      // the backup kept of OUT, as named to the user, or ""
};

// The document of what apply or merge did: "changed", the fields the result
// has changed; "conflicts", their count; "written", "unchanged" and
// "backup" (null for none), `result`; "file", `has_source`; "conflicted",
// one object for each conflict, the weapon named as in `named`, with what
// `has_source` has and what each source wants, in the columns ConflictLine
// shows them in, the source that won (took) and how (by: take, prefer,
// force), or null for both.
std::string ConflictsJson(const Combined& combined, const Table& named, const std::string& has_source, int changed,
                          const ResultWrite& result);

// Merge's report as JSON: "mods", the mods' names, and "fields", one object
// for every line of MergeReport, as MergeReportCsv writes them.
std::string MergeReportJson(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                            const MergeChoices& choices);

// The changes of JSON `text` read from `file`, the document ChangeSetJson
// writes (its counts, and any other key, ignored), names in `coding`. Every
// problem is returned as "FILE: change 3: column: what is wrong".
CsvLoad ReadChangeSetJson(std::string_view text, const std::string& file, ChangeSet& changes,
                          NameCoding coding = NameCoding::kWindows1252);

// The same of a change set, or with `table` also of a patch sheet: the
// changes it makes to `table` (patch_sheet_json.h), as json_values.h's
// WhatJsonIs tells them apart. Each in any shape: the document, an array
// of its objects, or JSON Lines, whose problems name their line
// ("FILE:4: to: what is wrong").
CsvLoad ReadChangesJson(std::string_view text, const std::string& file, const Table* table, ChangeSet& changes,
                        NameCoding coding = NameCoding::kWindows1252);
