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

// How a table is in a file: by its name (dump's CSV when it ends in .csv,
// its JSON when it ends in .json, else a Weapons.dat; standard input and a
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
// changes the CSV patch sheet there makes to `file` (patch_sheet.h tells them
// apart), its notes said, named by the path; false once each problem is said.
bool ReadChangeSet(const std::string& path, NameCoding coding, const Table& file, NamedChangeSet& set);

// The first bytes of a Weapons.dat, as many as an image has, or all of a
// shorter file; or false once the reason is said.
bool ReadWeaponsHead(const std::string& path, std::string& head);

// `table` to `path` as dump's CSV or a Weapons.dat as the editor saves it;
// the exit status.
int WriteTable(const Table& table, const std::string& path, NameCoding coding, TableForm form = TableForm::kByName);

// `text` to `path`, or to standard output when it is empty or "-" (not a
// terminal when it is `binary`); the exit status.
int WriteText(const std::string& text, const std::string& path, const Binary* binary = nullptr);

struct Args;

// `result`, the table a command made from `before` (its first file), to -o
// in `form`, as WriteTable writes it; the exit status. With --dry-run
// nothing is written: -o is checked as the write checks it, and what would
// change is printed as diff prints it, from the table -o holds now, or from
// `before` where -o holds none (it doesn't exist yet, it is standard output,
// a FIFO or a device, or no table in `form`). The changes go to standard
// output, or to standard error where --json or --report - has it.
int WriteResult(const Args& args, const Table& before, const Table& result, TableForm form = TableForm::kByName);

// `text` to `path` as WriteText writes it; with --dry-run a file is
// checked as its write would check it, not written, and standard output
// still gets it.
int WriteOutput(const Args& args, const std::string& text, const std::string& path);

// A finding on standard output: kExitNegative when `found` (a difference, a
// problem) once it is written, as diff and check exit.
int WriteFinding(const std::string& text, bool found);
