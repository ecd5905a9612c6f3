// Made at build time from the table of commands and their help, so that
// neither can drift from the program: the man page weapons-dat.1, the bash
// completion, and the command names alone for the tests.
//
//   weapons-dat-manual man OUT | bash OUT | commands
#include <cstdio>
#include <string>

#include "cli.h"
#include "command.h"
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

std::string ManPage() {
    std::string page =
        ".TH WEAPONS\\-DAT 1 \"\" \"weapons\\-dat " WEAPONS_DAT_VERSION "\" \"User Commands\"\n.nh\n.ad l\n";
    page += ".SH NAME\nweapons\\-dat \\- Weapons.dat as CSV, its diffs, edits and merges\n.SH SYNOPSIS\n.nf\n";
    for (const Command* command : CommandTable()) page += "\\fBweapons\\-dat\\fR " + Roff(command->usage) + "\n";
    page += "\\fBweapons\\-dat help\\fR COMMAND\n.fi\n.SH DESCRIPTION\n" + Paragraphs(HelpText(nullptr));
    page += ".SH COMMANDS\n";
    for (const Command* command : CommandTable())
        page += ".SS " + Roff(command->name) + "\n" + Paragraphs(HelpText(command));
    return page;
}

std::string BashCompletion() {
    std::string names;
    std::string cases;
    for (const Command* command : CommandTable()) {
        names += std::string(command->name) + " ";
        std::string options = command->output != OutputRule::kNone ? "-o " : "";
        for (const Option& option : OptionsOf(*command)) options += std::string(option.name) + " ";
        cases += std::string("    ") + command->name + ") options=\"" + options + "--help\" ;;\n";
    }
    return "# bash completion for weapons-dat, made from its table of commands.\n"
           "_weapons_dat() {\n"
           "  local cur=${COMP_WORDS[COMP_CWORD]} options\n"
           "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "    COMPREPLY=($(compgen -W \"" +
           names +
           "help --help --version\" -- \"$cur\"))\n"
           "    return\n"
           "  fi\n"
           "  case ${COMP_WORDS[1]} in\n"
           "    help) [ \"$COMP_CWORD\" -eq 2 ] && COMPREPLY=($(compgen -W \"" +
           names + "\" -- \"$cur\")); return ;;\n" + cases +
           "    *) return ;;\n"
           "  esac\n"
           "  # An option where one is begun; else a file name, as readline gives it.\n"
           "  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$options\" -- \"$cur\")); fi\n"
           "}\n"
           "complete -o default -F _weapons_dat weapons-dat\n";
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
    if (what == "commands" && argc == 2) {
        for (const Command* command : CommandTable()) std::printf("%s\n", command->name);
        return 0;
    }
    std::fprintf(stderr, "usage: weapons-dat-manual man OUT | bash OUT | commands\n");
    return 2;
}
