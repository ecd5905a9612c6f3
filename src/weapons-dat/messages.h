// What the commands say on standard error, and the run's first error kept
// for the document a failed run writes where it asked for JSON.
#pragma once

#include <string>

#include "change_set.h"
#include "csv_problems.h"
#include "error_json.h"

// What the commands say is written as Printable (text_coding.h) shows it, so
// that a name, a path or a cell from outside never reaches the terminal raw:
// its escapes would clear the screen or retitle the window.

// "weapons-dat: MESSAGE" on standard error, one line.
void Say(const std::string& message);

// Each line of `text` on standard error, as Say shows a message.
void SayLines(const std::string& text);

// An error, said as Say and SayLines say a message (the first line of
// `text` starts with "weapons-dat: "). The run's first error is kept, its
// first line without "weapons-dat: ", for the document ErrorDocument makes.
void SayError(ErrorCode code, const std::string& message);
void SayErrorLines(ErrorCode code, const std::string& text);

// A CSV read's notes, then its problems, one a line; true when there were
// no problems. The first problems are the run's first error (bad_table)
// where it had none, each kept by its parts.
bool SayRead(const CsvLoad& read);

// For a run that answers in JSON (--json or --jsonl among its words): its
// failure is told on standard output too, by ErrorDocument; with `invalid`
// (check) the document says "valid": false as well.
void ErrorsInJson(bool invalid);

// The document of the run's first error, where ErrorsInJson asked for one,
// else "" (and "" where no error was said).
std::string ErrorDocument();

// Lists each conflict on standard error, the weapon named as in `named`,
// then "N conflicts" and `outcome` when there are any; true then. N counts
// the open ones (OpenConflicts), or all when each was decided. With
// `about`, the file they are in, each line starts with it.
bool SayConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                  const char* outcome, const std::string& about = "");
