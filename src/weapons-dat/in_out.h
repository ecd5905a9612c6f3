// The one way in and out: a path to a Table or a change set, and a Table or
// a text to a path. "-" is standard input or output; what is read is
// bounded as files.h bounds it; writes go through the file door (door.h),
// whole or not at all and never onto an input. Each failure is said on
// standard error.
#pragma once

#include <cstdint>
#include <string>

#include "change_set.h"
#include "files.h"
#include "text_coding.h"

// Whether a name ends in .csv, or in .json, in any case.
bool IsCsvName(const std::string& path);
bool IsJsonName(const std::string& path);

struct Args;
struct Option;
struct Command;

// What a command writes: a table in one of these, or a report's or change
// set's text in one of the first three.
enum class OutputForm { kCsv, kJson, kJsonLines, kWeaponsDat };

// The one rule for the form of an output named `path`: by how the name
// ends, in any case (.json JSON, .jsonl JSON Lines, one object a line, .csv
// CSV, .dat a Weapons.dat), else, and for "-" or no name, `fallback`, the
// command's own. A command's flag (dump --json) goes before it.
OutputForm OutputFormOf(const std::string& path, OutputForm fallback);

// kExitOk, or the exit status of a usage error of `command` once said:
// where --raw-names is given and `path` is written as JSON or JSON Lines,
// whose names are text, never bytes as they are.
int RawNamesFit(const Args& args, const Command& command, const std::string& path, OutputForm form);

// A report's or change set's form by the same rule: JSON or JSON Lines by
// the name, else CSV whatever it ends in.
OutputForm TextFormOf(const std::string& path);

// kExitOk, or kExitTrouble once the refusal is said, naming --force-text:
// where `path` is a valid Weapons.dat and a text in `form` would replace it,
// unless --force-text is given. The file is read as the door reads a write's
// target (nothing, a FIFO or a device isn't), and one the write would refuse
// (an input) is left to that refusal: checked once the inputs are read and
// before anything is written, --dry-run or not.
int TextMayReplace(const Args& args, const std::string& path, OutputForm form);

// How a table is in a file: by its name (dump's CSV when it ends in .csv,
// its JSON when it ends in .json, JSON too when an input's ends in .jsonl,
// else a Weapons.dat; standard input and a
// FIFO or pipe by their bytes), or the one form a command takes whatever the
// name: kCsv is a text, a CSV or (by a .json name, or on a stream by its
// first character) JSON.
enum class TableForm { kByName, kCsv, kWeaponsDat };

// The table in `path`, a Weapons.dat or a CSV read as load reads it (names
// in `coding`, its notes said); false once each reason is said, a file that
// isn't a Weapons.dat called `shown` when given.
bool ReadTable(const std::string& path, Table& table, NameCoding coding, TableForm form = TableForm::kByName,
               const std::string& shown = "");

// The change set in `path`, a CSV or JSON as a table's text is told, or the
// changes the patch sheet there, CSV or JSON, makes to `file` (patch_sheet.h
// and json_values.h tell them apart), its notes said, named by the path;
// false once each problem is said.
bool ReadChangeSet(const std::string& path, NameCoding coding, const Table& file, NamedChangeSet& set);

// The first bytes of a Weapons.dat, as many as an image has, or all of a
// shorter file; or false once the reason is said.
bool ReadWeaponsHead(const std::string& path, std::string& head);

// `table` to `path` in `form`: dump's CSV (in the style of the run's --sep
// and --excel, its formula-like names said), JSON, JSON Lines, or a
// Weapons.dat as the editor saves it; names in the run's coding. The exit
// status.
int WriteTable(const Args& args, const Table& table, const std::string& path, OutputForm form);

// `text` to `path`, or to standard output when it is empty or "-" (not a
// terminal when it is `binary`); the exit status. Its lines name the file
// by `label` and its name ("the report r.csv"), or by its name: "NAME
// unchanged" where it held `text` already (nothing made, no backup), and
// the door's notes. Files written are remembered for the lines that end
// the run. A failed write to standard output is said, and so are the files
// written before it; where its reader is gone the run ends there, as
// RunEnded ends it, with kReaderGoneStatus.
int WriteText(const std::string& text, const std::string& path, const Binary* binary = nullptr,
              const std::string& label = "");

// `result`, the table a command made from `before` (its first file), to -o
// in its form (OutputFormOf, `fallback` the command's), as WriteTable writes
// it; the exit status. With --dry-run
// nothing is written: -o is checked as the write checks it, and what would
// change is printed as diff prints it, from the table -o holds now, or from
// `before` where -o holds none (it doesn't exist yet, it is standard output,
// a FIFO or a device, or no table in `form`); an -o not there yet is said
// to be one the write would create, and an -o that would be left unchanged
// is said as the write says it, with no changes. The changes go to standard
// output, or to standard error where --json or --report - has it.
int WriteResult(const Args& args, const Table& before, const Table& result,
                OutputForm fallback = OutputForm::kWeaponsDat);

// What the last write to `path` this run made, or a dry run checked, did to
// it: whether it held those bytes already, and the backup kept of it ("" for
// none), as WriteText says them.
struct WriteOutcome {
    bool unchanged = false;
    std::string backup;
};
WriteOutcome OutcomeOf(const std::string& path);

// `text` to `path` as WriteText writes it, named by `label`, `binary` the
// bytes it is when it isn't text; with --dry-run a file is checked as its
// write would check it, not written (but said to be unchanged where it
// would be), and standard output still gets it.
int WriteOutput(const Args& args, const std::string& text, const std::string& path, const std::string& label = "",
                const Binary* binary = nullptr);

// A finding on standard output: kExitNegative when `found` (a difference, a
// problem) once it is written, as diff and check exit.
int WriteFinding(const std::string& text, bool found);

// The end of the line of a run that stops short of writing `output`, its
// -o (a conflict): "nothing written", or "m.dat not written" where standard
// output got something, and the files it wrote: "m.dat not written; the
// report r.csv was". Those files are then said.
std::string NotWritten(const std::string& output);

// For a run whose own lines say what it wrote (merge-driver's conflicts,
// left in OURS): the files written so far are not named again.
void WrittenSaid();

// The exit status of a run that returned `status`, once it is settled:
// standard output flushed (a failure there said, unless the run failed
// already; its reader gone, kReaderGoneStatus), then for any status but 0
// one line naming each file it wrote that no line has named; for status 2
// the error document (ErrorDocument) on standard output where the run asked
// for JSON; and its locks released. Every run ends here.
int RunEnded(int status);
