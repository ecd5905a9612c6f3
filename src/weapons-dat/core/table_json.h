// The weapon table as JSON, for scripts: {"weapons": [...]}, one object a
// weapon, keyed by dump's column names in its order: row, id, name, the stats,
// val0..val14 as numbers, name as its text (Windows-1252 characters in
// UTF-8) and name_bytes its 16 stored bytes in hex. Reading finds the keys by
// name and places each weapon in the row it names; name is the text and
// name_bytes gives only the tail, as load takes a CSV's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cells.h"
#include "csv_problems.h"
#include "table.h"
#include "text_coding.h"

// Whether `text` is JSON rather than a CSV or a Weapons.dat, by its first
// character past a byte-order mark and white space: '{' or '['. No CSV of
// the table starts so, nor a Weapons.dat.
bool LooksLikeJson(std::string_view text);

// The whole table as one JSON document, LF line ends.
std::string DumpTableJson(const Table& table);

// JSON Lines of a document this tool wrote: each element of its last member
// (a table's weapons, a change set's changes, a report's fields), one a line
// with LF, the same objects; nothing for an empty array.
std::string JsonLines(const std::string& document);

// The same of the table's `rows` and `columns` (indexes of Columns()) only,
// in the order given.
std::string DumpRowsJson(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns);

// The same of `columns`, each of its own table and keyed by its header.
std::string DumpRowsJson(const std::vector<int>& rows, const std::vector<ShownColumn>& columns);

// check's finding as JSON: {"valid": true, "problems": []}, each of
// `problems` a text.
std::string CheckJson(const std::vector<std::string>& problems);

// How a table's JSON holds its weapons, as ReadJson (json_values.h) reads
// it: the weapons list, at most a table's weapons, each with the columns'
// keys.
struct JsonForm;
const JsonForm& TableJsonForm();

// Reads `table` from JSON `text` read from `file`, names in `coding` as a
// CSV's. Every problem is returned as "FILE: weapon 3: damage: what is wrong"
// (weapon 3 the fourth of the array), without the parts that don't apply;
// when there are any, `table` is only partly read. A name_bytes whose own
// text is another name is a note: "FILE: weapon 3: name "Épée" taken; ...".
CsvLoad LoadTableJson(std::string_view text, const std::string& file, Table& table,
                      NameCoding coding = NameCoding::kWindows1252);
