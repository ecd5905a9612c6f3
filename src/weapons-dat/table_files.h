// Whole tables in and out for the commands that combine them.
#pragma once

#include <string>

#include "change_set.h"

// A Weapons.dat or, by its name, a CSV (names in `coding`), as `diff` reads
// them; false once the reason is said.
bool ReadTable(const std::string& path, Table& table, NameCoding coding);

// `table` to `output`: dump's CSV when the name ends in .csv, else a
// Weapons.dat as the codec writes it, either way through a temporary file
// moved over it. The exit status.
int WriteTable(const Table& table, const std::string& output, NameCoding coding);

// Lists each conflict on standard error, the weapon named as in `named`,
// then "N conflicts" and `outcome` when there are any; true then. With
// `about`, the file they are in, each line starts with it.
bool ReportConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                     const char* outcome, const std::string& about = "");
