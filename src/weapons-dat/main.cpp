// weapons-dat: Weapons.dat to CSV and back, diffs and checks, from the
// command line, through the editor's own codec.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.h"
#include "table_csv.h"
#include "weapon_table.h"

namespace {

std::string RangeText(ColumnKind kind) {
    Range range = NumberRange(kind);
    return std::to_string(range.min) + ".." + std::to_string(range.max);
}

// Help texts name the layout's numbers as {placeholders}, filled in here.
std::string Expand(std::string text) {
    const std::pair<const char*, std::string> fills[] = {
        {"{weapons}", std::to_string(kWeaponCount)},   {"{name}", std::to_string(kNameSize)},
        {"{id}", RangeText(ColumnKind::kId)},          {"{stat}", RangeText(ColumnKind::kStat)},
        {"{byte}", RangeText(ColumnKind::kByte)},      {"{header}", CsvHeaderLine()},
    };
    for (const auto& [key, value] : fills)
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, std::strlen(key), value);
    return text;
}

struct Invocation {
    std::vector<std::string> operands;
    std::string output;  // after -o; empty for none
};

struct Subcommand {
    const char* name;
    const char* usage;
    int operands;
    enum { kNoOutput, kOutputAllowed, kOutputRequired } output;
    const char* help;
    int (*run)(const Invocation&);
};

const Subcommand kSubcommands[] = {
    {"dump", "dump FILE.dat [-o OUT.csv]", 1, Subcommand::kOutputAllowed,
     "Writes the {weapons} weapons of FILE.dat as CSV: a header line, then one line per\n"
     "weapon, LF line ends, fields quoted as RFC 4180 has it. The header line:\n"
     "  {header}\n"
     "id is {id}, as the editor shows it; the stats are {stat}; val0.. are the\n"
     "byte values, {byte}. name_bytes holds the name's {name} stored bytes in hex, so\n"
     "the bytes after its NUL are kept.\n"
     "With -o the CSV goes to OUT.csv, written whole or not at all.\n",
     [](const Invocation& in) { return Dump(in.operands[0], in.output); }},
    {"load", "load IN.csv -o FILE.dat", 1, Subcommand::kOutputRequired,
     "Reads a CSV laid out as dump writes it and writes FILE.dat as the editor saves\n"
     "that table. LF or CRLF line ends, quoted fields and a UTF-8 byte-order mark\n"
     "are fine. Every cell is checked: id {id}, stats {stat}, val0.. {byte},\n"
     "a name of at most {name} bytes and no NUL, name_bytes {name} bytes in hex or empty\n"
     "for zeros; and there must be the header line and {weapons} weapon lines. The\n"
     "name's text and its NUL go over the first stored bytes; a {name}-byte name takes\n"
     "them all.\n"
     "Each problem is reported as IN.csv:LINE: column NAME: what is wrong, and then\n"
     "nothing is written. FILE.dat is written to a temporary file beside it and moved\n"
     "over it, so it is either as it was or whole.\n",
     [](const Invocation& in) { return Load(in.operands[0], in.output); }},
    {"diff", "diff A B", 2, Subcommand::kNoOutput,
     "Prints each field in which B differs from A, one a line:\n"
     "  row 3 \"Gun D21\": damage 977 -> 1000\n"
     "Rows count from 0 and are named as in A. A file whose name ends in .csv is read\n"
     "as load reads it, any other as a Weapons.dat, so an edited CSV can be previewed\n"
     "against its file. What the editor doesn't keep (header bytes 1 and 3, the ID's\n"
     "upper bytes) isn't compared; name_bytes is listed when stored bytes after both\n"
     "names differ. Exit status 0 when equal, 1 when different.\n",
     [](const Invocation& in) { return Diff(in.operands[0], in.operands[1]); }},
    {"check", "check FILE.dat", 1, Subcommand::kNoOutput,
     "Prints \"valid\" when the editor opens FILE.dat, otherwise each reason it\n"
     "doesn't: too short (with the length), header byte 0 or 2 wrong (with the\n"
     "value). Exit status 0 when valid, 1 when not.\n",
     [](const Invocation& in) { return Check(in.operands[0]); }},
};

const char kSummary[] =
    "Reads, writes and compares Weapons.dat, the weapon table of Vantrell, byte for\n"
    "byte as the editor does.\n"
    "\n"
    "  dump FILE.dat [-o OUT.csv]  the weapons as CSV, to standard output or OUT.csv\n"
    "  load IN.csv -o FILE.dat     a CSV as dump writes it, back into a Weapons.dat\n"
    "  diff A B                    the fields that differ; A and B are .dat or .csv\n"
    "  check FILE.dat              whether the editor opens FILE.dat\n"
    "  help COMMAND                more about one command\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done, equal or valid; 1 different (diff) or not valid (check);\n"
    "2 a usage error, a file that can't be read or written, or a CSV with problems.\n"
    "Messages go to standard error.\n";

const Subcommand* Find(const std::string& name) {
    for (const Subcommand& subcommand : kSubcommands)
        if (name == subcommand.name) return &subcommand;
    return nullptr;
}

int Usage(const std::string& problem, const Subcommand* subcommand) {
    std::fprintf(stderr, "weapons-dat: %s\n", problem.c_str());
    if (subcommand)
        std::fprintf(stderr, "usage: weapons-dat %s\nMore: weapons-dat help %s\n", subcommand->usage,
                     subcommand->name);
    else
        std::fprintf(stderr, "usage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n");
    return kExitTrouble;
}

int Help(const Subcommand* subcommand) {
    if (subcommand)
        std::printf("usage: weapons-dat %s\n\n%s", subcommand->usage, Expand(subcommand->help).c_str());
    else
        std::printf("usage: weapons-dat COMMAND ...\n\n%s", kSummary);
    return kExitOk;
}

int Run(const Subcommand& subcommand, const std::vector<std::string>& args) {
    Invocation in;
    bool has_output = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") return Help(&subcommand);
        if (arg == "-o" && subcommand.output != Subcommand::kNoOutput) {
            if (i + 1 == args.size()) return Usage("-o needs a file name", &subcommand);
            if (has_output) return Usage("-o given twice", &subcommand);
            has_output = true;
            in.output = args[++i];
            if (in.output.empty()) return Usage("-o needs a file name", &subcommand);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option " + arg, &subcommand);
        } else {
            in.operands.push_back(arg);
        }
    }
    if (static_cast<int>(in.operands.size()) != subcommand.operands)
        return Usage("expected " + std::to_string(subcommand.operands) + " file name" +
                         (subcommand.operands > 1 ? "s" : "") + ", got " + std::to_string(in.operands.size()),
                     &subcommand);
    if (subcommand.output == Subcommand::kOutputRequired && !has_output)
        return Usage("-o FILE is required", &subcommand);
    return subcommand.run(in);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as on Linux: no LF to CRLF on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given", nullptr);
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) return Help(nullptr);
    if (first == "--version") {
        std::printf("weapons-dat %s\n", WEAPONS_DAT_VERSION);
        return kExitOk;
    }
    if (first == "help") {
        const Subcommand* subcommand = Find(args[1]);
        if (!subcommand) return Usage("no such command: " + args[1], nullptr);
        if (args.size() > 2) return Usage("help takes one command", nullptr);
        return Help(subcommand);
    }
    const Subcommand* subcommand = Find(first);
    if (!subcommand) return Usage("no such command: " + first, nullptr);
    return Run(*subcommand, std::vector<std::string>(args.begin() + 1, args.end()));
}
