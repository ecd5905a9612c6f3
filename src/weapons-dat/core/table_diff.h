// What differs between two weapon tables, field by field, for people.
#pragma once

#include <string>
#include <vector>

#include "table.h"
#include "text_coding.h"

// One line per field in which `b` differs from `a`, in file order:
// `row 3 "Gun D21": damage 977 -> 1000`, the weapon named as in `a`. The
// stored name bytes are listed only where the tail changed: where b's name
// isn't a's with b's text put over it. Names are shown in `coding`, as dump
// writes them.
std::vector<std::string> DiffLines(const Table& a, const Table& b, NameCoding coding = NameCoding::kWindows1252);

// DiffLines as diff prints them, each ended by a line end.
std::string DiffText(const Table& a, const Table& b, NameCoding coding = NameCoding::kWindows1252);
