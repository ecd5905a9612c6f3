// A subcommand of weapons-dat. Each lives in cmd/NAME.cpp with its usage and
// help beside its code, and has one line in the table of cli.cpp.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text_coding.h"

// Exit statuses.
constexpr int kExitOk = 0;  // done; equal; valid
// The run worked and its answer is no: tables differ (diff), a file isn't
// valid (check), changes conflict (apply, merge), no weapon matches (edit,
// show).
constexpr int kExitNegative = 1;
constexpr int kExitTrouble = 2;  // usage, a file that can't be read or written, a bad CSV

enum class OutputRule { kNone, kAllowed, kRequired };

// An option beyond -o, such as "--csv"; one that takes a value is given as
// "--prefer later" or "--prefer=later". Only a repeatable one may be given
// more than once.
struct Option {
    const char* name;
    bool takes_value;
    bool repeatable = false;
};

struct Args {
    std::vector<std::string> operands;
    std::string output;  // after -o; empty for none
    // Each with its value or "", in order; once but for those that repeat.
    std::vector<std::pair<std::string, std::string>> options;
};

// Whether `name` was given, and its value; the command line has each once
// but a repeatable one, whose values are all in OptionValues.
bool HasOption(const Args& args, const char* name);
std::string OptionValue(const Args& args, const char* name);
std::vector<std::string> OptionValues(const Args& args, const char* name);

// dump's, load's, diff's, apply's and merge's option for names' bytes as
// they are, as 1.0.0 wrote and read them, and the coding the arguments ask
// for.
constexpr Option kRawNamesOption = {"--raw-names", false};
NameCoding NameCodingOf(const Args& args);

// The option for one JSON document in place of the text a command writes,
// for scripts. Its names are always Windows-1252 characters (JSON's text is
// Unicode), so it doesn't go with --raw-names.
constexpr Option kJsonOption = {"--json", false};

// How a command's CSVs are written (csv_out.h): --sep for the separator,
// --excel for the CSV Excel opens by a double-click.
constexpr Option kSepOption = {"--sep", true};
constexpr Option kExcelOption = {"--excel", false};

// A text (CSV, JSON) written where a Weapons.dat is: refused unless this
// says it is meant. apply's --force forces changes, so there it is
// --force-text.
constexpr Option kForceTextOption = {"--force", false};
constexpr Option kApplyForceTextOption = {"--force-text", false};

// What a write does: --dry-run (on the commands that make a table and write
// it to -o) writes nothing and prints what would change; --backup and
// --no-backup (on every command with -o, cli.cpp adds them) say whether the
// file replaced is kept first.
constexpr Option kDryRunOption = {"--dry-run", false};
constexpr Option kBackupOption = {"--backup", false};
constexpr Option kNoBackupOption = {"--no-backup", false};

// The variable whose 1 makes --backup the default.
constexpr char kBackupVariable[] = "WEAPONS_DAT_BACKUP";

constexpr int kAnyNumber = -1;

// A command's `updates`: it writes over no operand.
constexpr int kNoOperand = -1;

struct Command {
    const char* name;
    const char* usage;    // after "weapons-dat "
    const char* summary;  // one line for --help
    // For "help NAME"; {weapons}, {name}, {row}, {id}, {stat}, {byte}, {image},
    // {limit}, {problems} and {header} stand for the layout's numbers, the read
    // limit, the problems a CSV's read lists and the CSV header line.
    const char* help;
    int min_operands;
    int max_operands;  // or kAnyNumber
    OutputRule output;
    std::vector<Option> options;
    int (*run)(const Args&);
    // The operand a run may write over, which is then held locked from
    // before its reads until it ends: where -o names it (apply, merge and
    // edit change their first file in place), or for a command without -o
    // always (merge-driver writes OURS).
    int updates = kNoOperand;
};

// A usage error of `command`: the problem, its usage and where more is said;
// the exit status.
int UsageError(const std::string& problem, const Command& command);

// The first pair of `options` given together, as "--json and --csv", or "".
std::string GivenTogether(const Args& args, const std::vector<std::pair<const char*, const char*>>& options);

extern const Command kDumpCommand;
extern const Command kLoadCommand;
extern const Command kDiffCommand;
extern const Command kCheckCommand;
extern const Command kApplyCommand;
extern const Command kEditCommand;
extern const Command kMergeCommand;
extern const Command kMergeDriverCommand;
extern const Command kShowCommand;
