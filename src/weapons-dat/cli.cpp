#include "cli.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command.h"
#include "csv_problems.h"
#include "door.h"
#include "door_lock.h"
#include "files.h"
#include "hints.h"
#include "messages.h"
#include "table_csv.h"
#include "weapons_dat.h"

namespace {

// The columns of a console window, which breaks a longer line mid-word. A
// line leaves the last one free: a full line puts the cursor on the next,
// and an older console shows an empty line after it.
constexpr std::size_t kConsoleWidth = 80;
constexpr std::size_t kLineWidth = kConsoleWidth - 1;

// Every command, in the order --help lists them.
const Command* const kCommands[] = {&kDumpCommand, &kLoadCommand,  &kDiffCommand,  &kApplyCommand,      &kEditCommand,
                                    &kShowCommand, &kMergeCommand, &kCheckCommand, &kMergeDriverCommand};

const char kAbout[] =
    "Reads, writes and compares Weapons.dat, the weapon table of Vantrell, byte for\n"
    "byte as the editor does.\n";

const char kHelpHelp[] =
    "usage: weapons-dat help [COMMAND]\n"
    "\n"
    "Without COMMAND, what --help says: what the tool does and its commands. With\n"
    "COMMAND, that command's usage and all it does, as COMMAND --help says it.\n";

const char kDoubleClicked[] =
    "weapons-dat is a command-line tool: open a Command Prompt in this folder and type weapons-dat --help\n"
    "\nPress Enter to close this window.\n";

// How names and targets are read and written: two paragraphs, filled to
// the console's width once the system's words are in.
const char kFiles[] =
    "Each option is given once, but --ref, and merge's --take and --drop, once for each. After -- no word is an "
    "option, so -- -o is a file named -o. A file name - is "
    "standard input, and -o - writes to standard output. Standard input, and {pipe by name}, is read to its end "
    "and, but by dump and check, told by its bytes: a Weapons.dat when it begins as one, else a CSV or JSON. A "
    "CSV, and such a stream, may be at most {limit} bytes; a Weapons.dat file is read no further than its first "
    "{image} bytes.\n"
    "-o FILE (and --report FILE) is written to a temporary file beside FILE, flushed to the disk and moved over "
    "it, so FILE is either as it was or whole; through {a link} the file it leads to is replaced, and it keeps "
    "its {kept}. {written into} is written into, never replaced. Refused and left as they are: a folder, "
    "{read-only}, a {link} that leads nowhere or in a loop, and any file the command reads, by any name (dump "
    "X.dat -o X.dat), but the FILE that apply, merge and edit -o change in place. A Weapons.dat isn't written "
    "to {terminal}. A FILE that holds the bytes already is left as it is, with no backup, and said: FILE "
    "unchanged. Files are written before standard output, and a run that ends in a status other than 0 after "
    "writing one names each file it wrote. A run that changes a file in place holds it from before its first "
    "read, so that another waits for it.\n"
    "The form of what a command writes follows the name: on each command that writes a table (dump, load, edit "
    "-o, apply, merge) a name ending in .json gets JSON, .jsonl JSON Lines (one weapon's object a line), .csv "
    "the CSV, .dat a Weapons.dat, in any case; any other name, and -, the command's own (dump's CSV, the "
    "others' Weapons.dat). A flag goes first (dump --json, edit --csv). A report is CSV unless its name "
    "ends in .json or .jsonl. A text is not written over a file that is a valid Weapons.dat unless --force-text "
    "says it is meant, --dry-run or not.\n"
    "Every CSV written (a table, a change set, a report, show's) takes --sep \";\", --sep tab or --sep \",\" "
    "for its separator, or --excel for what Excel opens by a double-click: UTF-16 with its byte-order mark, "
    "tab-separated, CRLF line ends (not with --sep or --raw-names). A field holding ',', ';', a tab, a quote or "
    "a line end is quoted; a name starting with =, +, - or @, which a spreadsheet may run as a formula, is "
    "written as it is and its row named on standard error.\n"
    "With --backup, on each command with -o, a file a write replaces is kept first beside it (through {a link}, "
    "beside the file it leads to) as FILE.~1~, or the number after the highest FILE.~N~ there, never over an "
    "earlier one: a hard link where the system makes one, else a copy, with the old {kept} and times; each is "
    "said: kept the old FILE as FILE.~2~. The "
    "highest number is the latest: {move} FILE.~2~ FILE undoes the second write. A write that fails or is "
    "refused keeps none; standard output, {a pipe or device} have none. "
    "{environment}\n"
    "With --dry-run (load, apply, merge and edit -o) no file is written, no temporary file either: what would "
    "change is printed as diff OUT RESULT prints it, from the table OUT holds, or from the first file where OUT "
    "holds none (it is {a pipe or device} or no table, or it doesn't exist yet: \"would create OUT: 26 weapons\"), "
    "as one line on standard error says, and nothing where OUT holds the result already; the exit status is the run's, "
    "2 for an OUT the write would refuse. With -o - the changes go to "
    "standard output in the result's place, from the first file (refused on {terminal}, as the result would "
    "be); with --json or --report - they go to standard error, standard output keeping that document.\n";

// What the environment changes, in the paragraph on backups and in the man
// page's ENVIRONMENT.
const char kEnvironment[] =
    "{backup}=1 in the environment makes --backup the default, and --no-backup turns it off for a run; 0 or "
    "empty is off, and any other value is a usage error of a run given -o.";

// The words each system has for what the file door treats alike.
#ifdef _WIN32
const std::pair<const char*, const char*> kSystemWords[] = {
    {"{pipe by name}", "a named pipe (\\\\.\\pipe\\NAME)"},
    {"{a link}", "a link (mklink)"},
    {"{link}", "link"},
    {"{kept}", "attributes and permissions"},
    {"{written into}", "A named pipe or NUL (a device such as CON, PRN, COM1 or LPT1 is refused)"},
    {"{read-only}", "a file with the read-only attribute (also for an administrator)"},
    {"{terminal}", "a console window"},
    {"{On a terminal}", "In a console window"},
    {"{pipe of git}", "a named pipe (\\\\.\\pipe\\NAME) that another program writes"},
    {"{a pipe or device}", "a named pipe and a device"},
    {"{move}", "move /y"},
};
#else
const std::pair<const char*, const char*> kSystemWords[] = {
    {"{pipe by name}", "a FIFO or a pipe by name such as <(...)"},
    {"{a link}", "a symbolic link"},
    {"{link}", "symbolic link"},
    {"{kept}", "permissions and owner"},
    {"{written into}", "A FIFO or a device"},
    {"{read-only}", "a read-only file (no write permission for anyone, also for root)"},
    {"{terminal}", "a terminal"},
    {"{On a terminal}", "On a terminal"},
    {"{pipe of git}", "a FIFO or a pipe by name such as <(git show HEAD:Weapons.dat)"},
    {"{a pipe or device}", "a FIFO and a device"},
    {"{move}", "mv"},
};
#endif

const char kStatuses[] =
    "Exit status: 0 done, equal or valid; 1 different (diff), not valid (check),\n"
    "conflicting (apply, merge, merge-driver) or no weapon matching (edit --where);\n"
    "2 a usage error, a file that can't be read or written, or a CSV with problems.\n"
    "Messages go to standard error. With --json or --jsonl among the words (before\n"
    "--), status 2 also writes {\"schema_version\": 1, \"error\": {\"code\": ...,\n"
    "\"message\": ..., \"problems\": [...]}} to standard output, and no other document.\n";

std::string RangeText(ColumnKind kind) {
    Range range = NumberRange(kind);
    return std::to_string(range.min) + ".." + std::to_string(range.max);
}

std::string Expand(std::string text) {
    const std::pair<const char*, std::string> fills[] = {
        {"{weapons}", std::to_string(kWeaponCount)},
        {"{name}", std::to_string(kNameSize)},
        {"{row}", RangeText(ColumnKind::kRow)},
        {"{id}", RangeText(ColumnKind::kId)},
        {"{stat}", RangeText(ColumnKind::kStat)},
        {"{byte}", RangeText(ColumnKind::kByte)},
        {"{header}", CsvHeaderLine()},
        {"{limit}", std::to_string(kReadLimit)},
        {"{image}", std::to_string(kImageSize)},
        {"{problems}", std::to_string(kMostCsvMessages)},
        {"{environment}", kEnvironment},
        {"{backup}", kBackupVariable},
    };
    auto fill = [&text](const char* key, const std::string& value) {
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, std::strlen(key), value);
    };
    for (const auto& [key, value] : fills) fill(key, value);
    for (const auto& [key, value] : kSystemWords) fill(key, value);
    return text;
}

// Each line of `text` broken at spaces into lines of at most kLineWidth.
std::string Filled(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::size_t column = 0;
        for (std::size_t at = start; at < end;) {
            std::size_t stop = text.find(' ', at);
            if (stop == std::string::npos || stop > end) stop = end;
            const std::size_t length = stop - at;
            if (column > 0 && column + 1 + length > kLineWidth) {
                out += '\n';
                column = 0;
            } else if (column > 0) {
                out += ' ';
                ++column;
            }
            out.append(text, at, length);
            column += length;
            at = stop + 1;
        }
        out += '\n';
    }
    return out;
}

// A usage line, indented, broken before an option where it would be wider
// than a console, the rest indented under it.
std::string Wrapped(const std::string& usage) {
    const std::string first = "  ", more = "      ";
    std::string text, line = first;
    for (std::size_t at = 0; at < usage.size();) {
        std::size_t end = usage.find(" [", at + 1);
        if (end == std::string::npos) end = usage.size();
        const std::string piece = usage.substr(at, end - at);
        if (line.size() > more.size() && line.size() + piece.size() > kLineWidth) {
            text += line + "\n";
            line = more + piece.substr(1);
        } else {
            line += piece;
        }
        at = end;
    }
    return text + line;
}

// The summary's lines: each command's usage, then what it does, aligned.
std::string Summary() {
    const std::pair<std::string, std::string> extra[] = {{"help COMMAND", "more about one command"},
                                                         {"--help (or -h, /?), --version", ""}};
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Command* command : kCommands) lines.emplace_back(command->usage, command->summary);
    lines.insert(lines.end(), std::begin(extra), std::end(extra));
    // The widest usage column that keeps every line it holds within a
    // console's width; a longer usage has its summary on the next line.
    auto fits = [&](std::size_t width) {
        for (const auto& [usage, what] : lines)
            if (!what.empty() && usage.size() <= width && 2 + width + 2 + what.size() > kLineWidth) return false;
        return true;
    };
    std::size_t width = 0;
    for (const auto& [usage, what] : lines)
        if (!what.empty() && usage.size() > width && fits(usage.size())) width = usage.size();
    std::string text;
    for (const auto& [usage, what] : lines) {
        text += Wrapped(usage);
        if (!what.empty()) {
            const bool beside = usage.size() <= width;
            if (!beside) text += "\n  ";
            text += std::string(width + 2 - (beside ? usage.size() : 0), ' ') + what;
        }
        text += '\n';
    }
    return text;
}

const Command* Find(const std::string& name) {
    for (const Command* command : kCommands)
        if (name == command->name) return command;
    return nullptr;
}

// Stops the program where code asks for an option its command doesn't
// declare, a typo that would otherwise read as never given; in every build,
// so that any test that reaches the line fails.
void CheckDeclared(const Args& args, const char* name) {
    if (Takes(args, name)) return;
    std::fprintf(stderr, "weapons-dat: fault: the option %s is asked for, but %s doesn't declare it\n", name,
                 args.command ? args.command->name : "no command");
    std::abort();
}

// The commands' names, for the hint at a name that is none.
std::vector<Candidate> CommandNames() {
    std::vector<Candidate> names;
    for (const Command* command : kCommands) names.emplace_back(command->name);
    return names;
}

int Usage(const std::string& problem, const Command* command) {
    SayError(ErrorCode::kUsage, problem);
    if (command)
        std::fprintf(stderr, "usage: weapons-dat %s\nMore: weapons-dat help %s\n", command->usage, command->name);
    else
        std::fprintf(stderr, "usage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n");
    return kExitTrouble;
}

int Help(const Command* command) {
    std::fputs(HelpText(command).c_str(), stdout);
    return kExitOk;
}

// --help, and -h and /? as people type them on Linux and on Windows.
bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h" || word == "/?"; }

// A word as it would be typed, in double quotes when it holds a space.
std::string Typed(const std::string& word) {
    return word.find_first_of(" \t") == std::string::npos ? word : '"' + word + '"';
}

// The command line with "-o" before the word at `output_at`, both moved
// ahead of a "--" at `options_end`, after which -o would be a file name.
std::string WithOutputOption(const Command& command, const std::vector<std::string>& words, std::size_t output_at,
                             std::size_t options_end) {
    const std::size_t option_at = std::min(output_at, options_end);
    std::string line = std::string("weapons-dat ") + command.name;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i == option_at) line += " -o " + Typed(words[output_at]);
        if (i != output_at) line += " " + Typed(words[i]);
    }
    return line;
}

const Option* FindOption(const Command& command, const std::string& arg) {
    for (const Option& option : command.options)
        if (arg == option.name) return &option;
    if (command.output == OutputRule::kNone) return nullptr;
    for (const Option* option : {&kBackupOption, &kNoBackupOption})
        if (arg == option->name) return option;
    return nullptr;
}

// Whether the run's writes keep backups: --backup, else the variable's 1
// unless --no-backup; false, once a value it doesn't take is said, with the
// exit status in `status`.
bool ChooseBackups(const Command& command, const Args& args, int& status) {
    const char* value = std::getenv(kBackupVariable);
    const std::string set = value ? value : "";
    bool keep = HasOption(args, kBackupOption.name);
    // Looked at only by a run that writes a file.
    if (!keep && !HasOption(args, kNoBackupOption.name) && !args.output.empty()) {
        // A typo such as "yes" would otherwise turn backups off unsaid.
        if (set != "" && set != "0" && set != "1") {
            status = Usage(std::string(kBackupVariable) + " is " + Quoted(set) +
                               ": set it to 1 to keep backups, or to 0 not to (or give --backup or --no-backup)",
                           &command);
            return false;
        }
        keep = set == "1";
    }
    KeepBackups(keep);
    return true;
}

std::string Plural(int count, const char* what) { return std::to_string(count) + " " + what + (count == 1 ? "" : "s"); }

// The operand count the command takes, in words.
std::string Expected(const Command& command) {
    if (command.max_operands == kAnyNumber) return "at least " + Plural(command.min_operands, "file name");
    if (command.min_operands == command.max_operands) return Plural(command.min_operands, "file name");
    return std::to_string(command.min_operands) + " to " + Plural(command.max_operands, "file name");
}

// The file a run writes over, or "": -o where it names the operand the
// command updates, by any name, or that operand itself for a command
// without -o. None for a dry run, which writes nothing.
std::string UpdatedFile(const Command& command, const Args& args) {
    if (command.updates == kNoOperand || TakesAndHas(args, kDryRunOption.name)) return "";
    const std::string& operand = args.operands[static_cast<std::size_t>(command.updates)];
    if (command.output == OutputRule::kNone) return operand == "-" ? "" : operand;
    const bool named = !args.output.empty() && args.output != "-" && operand != "-";
    return named && NameOneFile(args.output, operand) ? args.output : "";
}

// Holds the file the run writes over from before it reads its inputs, so
// that another run's update of it waits rather than being lost; false once
// the reason is said.
bool LockUpdatedFile(const Command& command, const Args& args) {
    const std::string path = UpdatedFile(command, args);
    if (path.empty()) return true;
    std::vector<std::string> leftovers;
    std::string error;
    const bool locked = LockForUpdate(path, leftovers, error);
    for (const std::string& leftover : leftovers) Say(leftover);
    if (!locked) SayError(error == LockBusy(path) ? ErrorCode::kLocked : ErrorCode::kCannotWrite, error);
    return locked;
}

int Run(const Command& command, const std::vector<std::string>& words) {
    Args args;
    args.command = &command;
    bool has_output = false;
    std::size_t last_operand_at = 0;
    std::size_t options_end = words.size();  // where "--" is
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After --, as in POSIX tools, a file named -o or --csv is a file.
        if (i > options_end) {
            args.operands.push_back(word);
            last_operand_at = i;
            continue;
        }
        if (word == "--") {
            options_end = i;
            continue;
        }
        const std::size_t equals = word.find('=');
        const Option* option = FindOption(command, word.substr(0, equals));
        if (IsHelpWord(word)) return Help(&command);
        if (word == "-o" && command.output != OutputRule::kNone) {
            if (i + 1 == words.size()) return Usage("-o needs a file name", &command);
            if (has_output) return Usage("-o given twice", &command);
            has_output = true;
            args.output = words[++i];
            if (args.output.empty()) return Usage("-o needs a file name", &command);
        } else if (option && !option->repeatable && HasOption(args, option->name)) {
            // Which of two a script meant can't be told, as for -o.
            return Usage(std::string(option->name) + " given twice", &command);
        } else if (option && option->takes_value) {
            if (equals != std::string::npos)
                args.options.emplace_back(option->name, word.substr(equals + 1));
            else if (i + 1 < words.size())
                args.options.emplace_back(option->name, words[++i]);
            else
                return Usage(std::string(option->name) + " needs a value", &command);
        } else if (option && equals != std::string::npos) {
            return Usage(std::string(option->name) + " takes no value", &command);
        } else if (option) {
            args.options.emplace_back(option->name, "");
        } else if (word.size() > 1 && word[0] == '-') {
            std::vector<Candidate> options = {"--help"};
            for (const Option& known : OptionsOf(command)) options.emplace_back(known.name);
            return Usage(WithHint("unknown option " + Named(word), word.substr(0, equals), options), &command);
        } else {
            args.operands.push_back(word);
            last_operand_at = i;
        }
    }
    const int count = static_cast<int>(args.operands.size());
    if (count < command.min_operands || (command.max_operands != kAnyNumber && count > command.max_operands)) {
        std::string problem = "expected " + Expected(command) + ", got " + std::to_string(count);
        // The output's name given without its -o; a command that takes any
        // number has no name too many.
        if (command.output != OutputRule::kNone && !has_output && command.max_operands != kAnyNumber &&
            count == command.max_operands + 1)
            problem += "; to write " + args.operands.back() +
                       ", type: " + WithOutputOption(command, words, last_operand_at, options_end);
        return Usage(problem, &command);
    }
    if (std::count(args.operands.begin(), args.operands.end(), "-") > 1)
        return Usage("- given twice: standard input can be read once", &command);
    if (command.output == OutputRule::kRequired && !has_output) return Usage("-o FILE is required", &command);
    const std::string broken = BrokenRule(args);
    if (!broken.empty()) return Usage(broken, &command);
    int status = kExitTrouble;
    if (command.output != OutputRule::kNone && !ChooseBackups(command, args, status)) return status;
    if (!LockUpdatedFile(command, args)) return kExitTrouble;
    return command.run(args);
}

}  // namespace

int UsageError(const std::string& problem, const Command& command) { return Usage(problem, &command); }

std::string BrokenRule(const Args& args) {
    for (const OptionRule& rule : RulesOf(*args.command)) {
        const bool apart = rule.kind == OptionRule::Kind::kApart;
        if (!HasOption(args, rule.option) || HasOption(args, rule.other) != apart) continue;
        if (rule.reason) return rule.reason;
        return std::string(rule.option) + (apart ? " and " : " needs ") + rule.other +
               (apart ? " don't go together" : "");
    }
    return "";
}

std::vector<const Command*> CommandTable() { return {std::begin(kCommands), std::end(kCommands)}; }

std::vector<Option> OptionsOf(const Command& command) {
    std::vector<Option> options = command.options;
    if (command.output != OutputRule::kNone) options.insert(options.end(), {kBackupOption, kNoBackupOption});
    return options;
}

std::vector<OptionRule> RulesOf(const Command& command) {
    std::vector<OptionRule> rules = command.rules;
    if (command.output != OutputRule::kNone) rules.push_back(Apart(kBackupOption.name, kNoBackupOption.name));
    return rules;
}

std::string StatusText() { return kStatuses; }

std::string EnvironmentText() { return Expand(kEnvironment); }

std::string HelpText(const Command* command) {
    if (command) return std::string("usage: weapons-dat ") + command->usage + "\n\n" + Expand(command->help);
    return std::string("usage: weapons-dat COMMAND ...\n\n") + kAbout + "\n" + Summary() + "\n" +
           Filled(Expand(kFiles)) + "\n" + kStatuses;
}

bool Takes(const Args& args, const char* name) {
    if (!args.command) return false;
    for (const Option& option : OptionsOf(*args.command))
        if (std::strcmp(option.name, name) == 0) return true;
    return false;
}

bool TakesAndHas(const Args& args, const char* name) { return Takes(args, name) && HasOption(args, name); }

bool HasOption(const Args& args, const char* name) {
    CheckDeclared(args, name);
    for (const auto& [given, value] : args.options)
        if (given == name) return true;
    return false;
}

std::string OptionValue(const Args& args, const char* name) {
    CheckDeclared(args, name);
    for (const auto& [given, value] : args.options)
        if (given == name) return value;
    return "";
}

std::vector<std::string> OptionValues(const Args& args, const char* name) {
    CheckDeclared(args, name);
    std::vector<std::string> values;
    for (const auto& [given, value] : args.options)
        if (given == name) values.push_back(value);
    return values;
}

NameCoding NameCodingOf(const Args& args) {
    return HasOption(args, kRawNamesOption.name) ? NameCoding::kRaw : NameCoding::kWindows1252;
}

int RunCommandLine(const std::vector<std::string>& args) {
    // Told by the words alone, so that a usage error found before the
    // options are read, or of a command without --json, is told in JSON
    // too; check's document answers "valid" whatever stopped it.
    const auto options_end = std::find(args.begin(), args.end(), "--");
    if (std::find_if(args.begin(), options_end, [](const std::string& word) {
            return word == kJsonOption.name || word == kJsonLinesOption.name;
        }) != options_end)
        ErrorsInJson(!args.empty() && args[0] == kCheckCommand.name);
    if (args.empty()) return Usage("no command given", nullptr);
    const std::string& first = args[0];
    if (IsHelpWord(first) || (first == "help" && args.size() == 1)) return Help(nullptr);
    if (first == "--version") {
        if (args.size() > 1) return Usage("--version takes nothing after it", nullptr);
        std::printf("weapons-dat %s\n", WEAPONS_DAT_VERSION);
        return kExitOk;
    }
    if (first == "help") {
        const bool itself = args[1] == "help";
        const Command* command = Find(args[1]);
        if (!command && !itself)
            return Usage(WithHint("no such command: " + Named(args[1]), args[1], CommandNames()), nullptr);
        if (args.size() > 2) return Usage("help takes one command", nullptr);
        if (itself) std::fputs(kHelpHelp, stdout);
        return itself ? kExitOk : Help(command);
    }
    const Command* command = Find(first);
    if (!command) return Usage(WithHint("no such command: " + Named(first), first, CommandNames()), nullptr);
    return Run(*command, std::vector<std::string>(args.begin() + 1, args.end()));
}

int ShowHelpAndWait() {
    Help(nullptr);
    std::printf("\n%s", kDoubleClicked);
    std::fflush(stdout);
    for (int c = std::getchar(); c != '\n' && c != EOF;) c = std::getchar();
    return kExitOk;
}
