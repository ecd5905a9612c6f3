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

// What an option's value is, as the shells' completions offer it: any text,
// a file, one of its `words`, a column list (a,b), COLUMN=... or ...:COLUMN.
enum class ValueForm { kText, kFile, kWords, kColumnList, kColumnFirst, kColumnLast };

// An option beyond -o, such as "--csv"; one that takes a value is given as
// "--prefer later" or "--prefer=later". Only a repeatable one may be given
// more than once.
struct Option {
    const char* name;
    bool takes_value;
    bool repeatable = false;
    const char* value_name = "VALUE";  // as the man page's synopsis shows one its usage doesn't
    ValueForm form = ValueForm::kText;
    const char* words = "";  // for kWords, space-separated
};

// Two options of a command that don't go together, or one that needs the
// other: checked before the command runs, a usage error in the words of
// `reason`, or else "A and B don't go together" and "A needs B".
struct OptionRule {
    enum class Kind { kApart, kNeeds } kind;
    const char* option;
    const char* other;
    const char* reason;
};
constexpr OptionRule Apart(const char* option, const char* other, const char* reason = nullptr) {
    return {OptionRule::Kind::kApart, option, other, reason};
}
constexpr OptionRule Needs(const char* option, const char* other, const char* reason = nullptr) {
    return {OptionRule::Kind::kNeeds, option, other, reason};
}

struct Command;

struct Args {
    const Command* command = nullptr;  // whose options alone may be asked for
    std::vector<std::string> operands;
    std::string output;  // after -o; empty for none
    // Each with its value or "", in order; once but for those that repeat.
    std::vector<std::pair<std::string, std::string>> options;
};

// Whether `name` was given, and its value; the command line has each once
// but a repeatable one, whose values are all in OptionValues. A name the
// command doesn't declare is a fault in the program: each aborts, naming it.
bool HasOption(const Args& args, const char* name);
std::string OptionValue(const Args& args, const char* name);
std::vector<std::string> OptionValues(const Args& args, const char* name);
// Whether the command of `args` declares `name`, for code that commands
// with and without it share.
bool Takes(const Args& args, const char* name);
// Whether the command of `args` declares `name` and it was given.
bool TakesAndHas(const Args& args, const char* name);

// dump's, load's, diff's, apply's and merge's option for names' bytes as
// they are, as 1.0.0 wrote and read them, and the coding the arguments ask
// for.
constexpr Option kRawNamesOption = {"--raw-names", false};
NameCoding NameCodingOf(const Args& args);

// The option for one JSON document in place of the text a command writes,
// for scripts. Its names are always Windows-1252 characters (JSON's text is
// Unicode), so it doesn't go with --raw-names.
constexpr Option kJsonOption = {"--json", false};
// The objects of that document's list (dump's and show's weapons, diff's
// changes) one a line, JSON Lines, for jq -c and Miller; not with --json.
constexpr Option kJsonLinesOption = {"--jsonl", false};

// How a command's CSVs are written (csv_out.h): --sep for the separator,
// --excel for the CSV Excel opens by a double-click; the rules each row
// that takes them declares, --excel's with --raw-names where it has that.
constexpr Option kSepOption = {"--sep", true, false, "SEP", ValueForm::kWords, ", ; tab"};
constexpr Option kExcelOption = {"--excel", false};
constexpr OptionRule kExcelNotSep = Apart("--excel", "--sep", "--excel is tab-separated: give it without --sep");
// UTF-16 holds text, and raw names' bytes needn't be any.
constexpr OptionRule kExcelNotRawNames =
    Apart("--excel", "--raw-names", "--excel writes names as text: give it without --raw-names");

// A text (CSV, JSON) written where a Weapons.dat is: refused unless this
// says it is meant. Not --force, which is apply's for conflicting changes.
constexpr Option kForceTextOption = {"--force-text", false};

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
    std::vector<OptionRule> rules;  // between its options, each pair once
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

extern const Command kDumpCommand;
extern const Command kLoadCommand;
extern const Command kDiffCommand;
extern const Command kCheckCommand;
extern const Command kApplyCommand;
extern const Command kEditCommand;
extern const Command kMergeCommand;
extern const Command kMergeDriverCommand;
extern const Command kShowCommand;
