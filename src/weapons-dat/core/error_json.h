// Why a run failed, as the document --json writes in place of its own when
// the run ends in exit status 2: {"schema_version": 1, "error": {"code",
// "message", "problems": [{"file", "line", "row", "column", "message"}...]}}.
#pragma once

#include <string>
#include <vector>

#include "csv_problems.h"

// The kinds of failure a script tells apart, by the names ErrorCodeName
// gives them in the document.
enum class ErrorCode {
    kUsage,           // the command line, or a value of it, is wrong
    kCannotRead,      // a file or standard input can't be read
    kCannotWrite,     // a file or standard output can't be written, or is refused
    kNotAWeaponsDat,  // a file read as a Weapons.dat isn't one
    kBadTable,        // a table, change set or patch sheet (CSV or JSON) has problems
    kBadFormula,      // edit's or --where's text, or what it computes, is wrong
    kLocked,          // another run is writing the file this one would change
};

// "usage", "cannot_read", "cannot_write", "not_a_weapons_dat", "bad_table",
// "bad_formula", "locked".
const char* ErrorCodeName(ErrorCode code);

struct RunError {
    ErrorCode code = ErrorCode::kUsage;
    std::string message;               // the first error line, as standard error shows it
    std::vector<CsvProblem> problems;  // a read's, each by its parts
};

// The document of `error`; with `invalid`, check's, it also says "valid":
// false. Each text is as standard error shows it (Printable); a problem's
// line, row and column are null where it has none.
std::string ErrorJson(const RunError& error, bool invalid);
