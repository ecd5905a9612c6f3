// The one way a CSV is written, for every command that writes one: in the
// style --sep and --excel give (dump's rules and clashes on each), quoted
// as AppendCsvField quotes, and the rows whose names a spreadsheet may run
// as formulas said on standard error, in the same words everywhere.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "csv.h"
#include "files.h"

struct CsvOut {
    CsvStyle style;
    bool excel = false;  // UTF-16 little-endian with its byte-order mark
};

// The CsvOut `args` give, once CheckCsvOptions has passed them.
CsvOut CsvOutOf(const Args& args);

// Whether --sep or --excel is given.
bool CsvStyleGiven(const Args& args);

// --sep and --excel on a run that writes no CSV (`writes_csv`), which they
// would shape nothing of, as a usage error of `command`, and --sep's value;
// the rows declare their clashes. kExitOk, or the exit status once the
// problem is said.
int CheckCsvOptions(const Args& args, const Command& command, bool writes_csv);

// The bytes of `csv`, a CSV in `out.style`, as written: as they are, or with
// --excel in UTF-16. What standard output is told they are, or null for text.
std::string CsvBytes(const CsvOut& out, const std::string& csv);
const Binary* CsvBinary(const CsvOut& out);

// Says which `rows` (ascending, each once) hold a name a spreadsheet may run
// as a formula, as written as it is; nothing for none.
void SayFormulaLikeNames(const std::vector<int>& rows);

// `csv` as CsvBytes writes it to `path`, as WriteOutput writes a text named
// by `label`, once the `rows` of formula-like names are said; the exit
// status.
int WriteCsv(const Args& args, const std::string& csv, const std::vector<int>& rows, const std::string& path,
             const std::string& label = "");
