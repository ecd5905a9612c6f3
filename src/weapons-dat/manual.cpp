// Made at build time from the table of commands and their help, so that
// neither can drift from the program: the man page weapons-dat.1, the
// completions of bash, zsh and fish; and for the tests the command names,
// a command's options and the man page's examples.
//
//   weapons-dat-manual man|bash|zsh|fish OUT | commands | options COMMAND | examples
#include <cstdio>
#include <string>

#include "cli.h"
#include "command.h"
#include "completions.h"
#include "door.h"

namespace {

// A line of text as roff shows it: backslashes and minus signs as
// themselves, and no line taken for a request.
std::string Roff(const std::string& line) {
    std::string out = !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" : "";
    for (char c : line) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// A help text as man page paragraphs: its usage line and each line
// indented by two spaces (an example, a table) kept as they are, the others
// filled, an empty line between paragraphs.
std::string Paragraphs(const std::string& text) {
    std::string out;
    bool kept = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const bool indented = line.compare(0, 2, "  ") == 0;
        if (kept && !indented) {
            out += ".fi\n.RE\n";
            kept = false;
        }
        if (line.empty()) {
            out += ".PP\n";
        } else if (line.compare(0, 7, "usage: ") == 0) {
            out += ".nf\n" + Roff(line) + "\n.fi\n";
        } else if (indented) {
            if (!kept) out += ".RS 2\n.nf\n";
            kept = true;
            out += Roff(line.substr(2)) + "\n";
        } else {
            out += Roff(line) + "\n";
        }
    }
    if (kept) out += ".fi\n.RE\n";
    return out;
}

// The man page's examples, run one after another by the manual test in a
// folder holding the sample as Weapons.dat: what each does, its command
// line and its exit status.
struct Example {
    const char* what;
    const char* line;
    int status;
};
const Example kExamples[] = {
    {"Weapons.dat as CSV, to edit in a spreadsheet:", "weapons-dat dump Weapons.dat -o weapons.csv", kExitOk},
    {"The weapons with 40000 rounds or more, three columns of them:",
     "weapons-dat show Weapons.dat --where \"ammo >= 40000\" --columns name,ammo,damage", kExitOk},
    {"Their damage raised by a fifth, up to its limit, the file replaced kept as Weapons.dat.~1~:",
     "weapons-dat edit Weapons.dat \"damage*=1.2\" --where \"ammo >= 40000\" --clamp -o Weapons.dat --backup", kExitOk},
    {"What that changed, field by field; the exit status is 1, as the files differ:",
     "weapons-dat diff Weapons.dat.~1~ Weapons.dat", kExitNegative},
    {"What loading the CSV back would change, and then the load:",
     "weapons-dat load weapons.csv -o Weapons.dat --dry-run", kExitOk},
    {nullptr, "weapons-dat load weapons.csv -o Weapons.dat", kExitOk},
    {"Whether a file is a valid Weapons.dat:", "weapons-dat check Weapons.dat", kExitOk},
};

// Whether `usage` shows the option `name`, not only a longer one it begins.
bool Shows(const std::string& usage, const std::string& name) {
    for (std::size_t at = usage.find(name); at != std::string::npos; at = usage.find(name, at + 1)) {
        const char next = at + name.size() < usage.size() ? usage[at + name.size()] : ' ';
        if (next != '-' && (next < 'a' || next > 'z')) return true;
    }
    return false;
}

// The command's usage with each option it leaves out after it.
std::string Synopsis(const Command& command) {
    std::string line = command.usage;
    for (const Option& option : OptionsOf(command)) {
        if (Shows(command.usage, option.name)) continue;
        line += std::string(" [") + option.name + (option.takes_value ? std::string(" ") + option.value_name : "") +
                "]" + (option.repeatable ? "..." : "");
    }
    return line;
}

std::string ManPage() {
    std::string page =
        ".TH WEAPONS\\-DAT 1 \"\" \"weapons\\-dat " WEAPONS_DAT_VERSION "\" \"User Commands\"\n.nh\n.ad l\n";
    page += ".SH NAME\nweapons\\-dat \\- Weapons.dat as CSV, its diffs, edits and merges\n.SH SYNOPSIS\n.nf\n";
    for (const Command* command : CommandTable()) page += "\\fBweapons\\-dat\\fR " + Roff(Synopsis(*command)) + "\n";
    // The statuses have a section of their own.
    std::string about = HelpText(nullptr);
    const std::string statuses = "\n" + StatusText();
    if (about.size() > statuses.size() && about.compare(about.size() - statuses.size(), statuses.size(), statuses) == 0)
        about.erase(about.size() - statuses.size());
    page += "\\fBweapons\\-dat help\\fR [COMMAND]\n.fi\n.SH DESCRIPTION\n" + Paragraphs(about);
    page += ".SH COMMANDS\n";
    for (const Command* command : CommandTable())
        page += ".SS " + Roff(command->name) + "\n" + Paragraphs(HelpText(command));
    page += ".SH EXIT STATUS\n" + Paragraphs(StatusText());
    page += ".SH ENVIRONMENT\n" + Paragraphs(EnvironmentText() + "\n");
    page += ".SH EXAMPLES\n";
    for (const Example& example : kExamples) {
        if (example.what) page += ".PP\n" + Roff(example.what) + "\n";
        page += ".RS 2\n.nf\n" + Roff(std::string("$ ") + example.line) + "\n.fi\n.RE\n";
    }
    return page;
}

int Written(const std::string& text, const char* path) {
    std::string error;
    WriteDone done;
    if (WriteToFile(path, text, done, error)) return 0;
    std::fprintf(stderr, "weapons-dat-manual: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "man" && argc == 3) return Written(ManPage(), argv[2]);
    if (what == "bash" && argc == 3) return Written(BashCompletion(), argv[2]);
    if (what == "zsh" && argc == 3) return Written(ZshCompletion(), argv[2]);
    if (what == "fish" && argc == 3) return Written(FishCompletion(), argv[2]);
    if (what == "examples" && argc == 2) {
        for (const Example& example : kExamples) std::printf("%d\t%s\n", example.status, example.line);
        return 0;
    }
    if (what == "options" && argc == 3) {
        for (const Command* command : CommandTable()) {
            if (argv[2] != std::string(command->name)) continue;
            if (command->output != OutputRule::kNone) std::printf("-o\n");
            for (const Option& option : OptionsOf(*command)) std::printf("%s\n", option.name);
            return 0;
        }
    }
    if (what == "commands" && argc == 2) {
        for (const Command* command : CommandTable()) std::printf("%s\n", command->name);
        return 0;
    }
    std::fprintf(stderr, "usage: weapons-dat-manual man|bash|zsh|fish OUT | commands | options COMMAND | examples\n");
    return 2;
}
