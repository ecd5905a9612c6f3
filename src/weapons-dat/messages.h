// What the commands say on standard error.
#pragma once

#include <string>

#include "change_set.h"
#include "csv_problems.h"

// "weapons-dat: MESSAGE" on standard error.
void Say(const std::string& message);

// A CSV read's notes, then its problems, one a line; true when there were
// no problems.
bool SayRead(const CsvLoad& read);

// Lists each conflict on standard error, the weapon named as in `named`,
// then "N conflicts" and `outcome` when there are any; true then. N counts
// the open ones (OpenConflicts), or all when each was decided. With
// `about`, the file they are in, each line starts with it.
bool SayConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                  const char* outcome, const std::string& about = "");
