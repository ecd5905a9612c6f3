// What the commands say on standard error.
#pragma once

#include <string>

#include "change_set.h"
#include "csv_problems.h"

// What the commands say is written as Printable (text_coding.h) shows it, so
// that a name, a path or a cell from outside never reaches the terminal raw:
// its escapes would clear the screen or retitle the window.

// "weapons-dat: MESSAGE" on standard error, one line.
void Say(const std::string& message);

// Each line of `text` on standard error, as Say shows a message.
void SayLines(const std::string& text);

// A CSV read's notes, then its problems, one a line; true when there were
// no problems.
bool SayRead(const CsvLoad& read);

// Lists each conflict on standard error, the weapon named as in `named`,
// then "N conflicts" and `outcome` when there are any; true then. N counts
// the open ones (OpenConflicts), or all when each was decided. With
// `about`, the file they are in, each line starts with it.
bool SayConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                  const char* outcome, const std::string& about = "");
