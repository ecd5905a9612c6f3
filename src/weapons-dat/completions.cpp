/*
 * Generates the whole completion script for bash, zsh and fish as text. Each generator walks
 * CommandTable() and OptionsOf for every command, and turns each option's ValueForm into that
 * shell's way of offering a value: free text, file names, a fixed word list, comma-separated
 * columns, COLUMN= then a file, or a file then :COLUMN. The column words are fixed into each
 * script from Columns(): every column for lists, and all but the row column for the = and : forms.
 * The quoting helpers make names and summaries reach each shell as literal words. Excluded turns
 * kApart rules into zsh's exclusion lists.
 */
#include "completions.h"

#include <vector>

#include "cli.h"
#include "columns.h"
#include "command.h"

namespace {

// Every column's name, and those but row, which --take and --drop name.
std::string ColumnWords(bool with_row) {
    // A space goes before each name but the first, so the result drops straight into a shell word
    // list: columns a, row (kind kRow) and b give "a row b" with the row column and "a b" without
    // it.
    std::string words;
    for (const Column& column : Columns())
        if (with_row || column.kind != ColumnKind::kRow) words += (words.empty() ? "" : " ") + column.name;
    return words;
}

std::string CommandNames() {
    std::string names;
    // Joined the same way as ColumnWords; bash and fish append help to this list themselves.
    for (const Command* command : CommandTable()) names += std::string(names.empty() ? "" : " ") + command->name;
    return names;
}

// `text` in single quotes, for sh, zsh and fish alike: a quote inside as
// '\''.
std::string SingleQuoted(const std::string& text) {
    std::string out = "'";
    // A single-quoted string can't hold a single quote, so each one closes the quoting, adds a
    // backslashed quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// `text` with each of `special` behind a backslash.
std::string Escaped(const std::string& text, const char* special) {
    std::string out;
    for (char c : text) {
        // special is a NUL-terminated set of characters, searched for each character of text:
        // Escaped("a:b", ":") gives a\:b, which zsh's specs read as a colon inside a field rather
        // than a separator.
        if (std::string(special).find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// The options of `command` that don't go with `option`, space-separated.
std::string Excluded(const Command& command, const char* option) {
    std::string names;
    // A kApart rule names its pair either way round, so both sides are checked. A pair named by
    // two rules yields the name twice.
    for (const OptionRule& rule : RulesOf(command)) {
        if (rule.kind != OptionRule::Kind::kApart) continue;
        const std::string one = rule.option, other = rule.other;
        if (one == option) names += (names.empty() ? "" : " ") + other;
        if (other == option) names += (names.empty() ? "" : " ") + one;
    }
    return names;
}

}  // namespace

std::string BashCompletion() {
    std::string cases;
    for (const Command* command : CommandTable()) {
        const std::string name = command->name;
        // Commands that write output take -o, whose value is a file name, so -o joins both the
        // listed options and the file-value labels.
        std::string options = command->output != OutputRule::kNone ? "-o " : "";
        std::string files = command->output != OutputRule::kNone ? name + "/-o" : "";
        for (const Option& option : OptionsOf(*command)) {
            options += std::string(option.name) + " ";
            if (!option.takes_value) continue;
            // The label command/option is what the script's case compares against, once it has
            // worked out which option's value is being typed.
            const std::string label = name + "/" + option.name;
            switch (option.form) {
            case ValueForm::kText:
            // Text and file values share one arm that just returns, which leaves readline's
            // default file names (from complete -o default); text values get files offered too.
            case ValueForm::kFile: files += (files.empty() ? "" : " | ") + label; break;
            case ValueForm::kWords:
                // The words are offered whole, and only when no colon came before the word begun.
                cases += "    " + label + ") [ -z \"$colon\" ] && _weapons_dat_offer \"\" " +
                         SingleQuoted(option.words) + "; return ;;\n";
                break;
            case ValueForm::kColumnList:
                // The prefix is cur up to and including its last comma, so each column is offered
                // after those already typed: with cur a,b,da, ${cur##*,} is da, the prefix is a,b,
                // and the candidates are a,b,damage and so on.
                cases += "    " + label +
                         ") [ -z \"$colon\" ] && _weapons_dat_offer \"${cur%\"${cur##*,}\"}\" \"$columns\"; "
                         "return ;;\n";
                break;
            case ValueForm::kColumnFirst:
                // Before the =, fields are offered with = and no space after. After COLUMN=, the
                // word the case sees is the column itself, which falls to the command's catch-all
                // arm and so to readline's file names.
                cases += "    " + label + ") [ -z \"$colon\" ] && _weapons_dat_offer \"\" \"$fields\" =; return ;;\n";
                break;
            case ValueForm::kColumnLast:
                // Fields only after the colon. The script sets colon when the word begun follows a
                // lone colon, and steps i back over MOD and the colon to the option. While MOD is
                // typed, colon is empty, so this arm returns and MOD gets file names.
                cases += "    " + label + ") [ -n \"$colon\" ] && _weapons_dat_offer \"\" \"$fields\"; return ;;\n";
                break;
            }
        }
        // A value of text or a file: readline's file names.
        if (!files.empty()) cases += "    " + files + ") return ;;\n";
        // This catch-all must follow the command's option arms, because case takes the first
        // pattern that matches. It only records the options, which are offered below when the word
        // begun starts with -.
        cases += "    " + name + "/*) options=\"" + options + "--help\" ;;\n";
    }
    const std::string names = CommandNames();
    return "# bash completion for weapons-dat, made from its table of commands.\n"
           "\n"
           "# Each of the words $2 that the word begun, $cur, starts with, after $1,\n"
           "# with a backslash before ; & and | as they are typed; with $3 after it\n"
           "# and no space.\n"
           "_weapons_dat_offer() {\n"
           "  local word\n"
           "  COMPREPLY=()\n"
           "  for word in $2; do\n"
           "    word=$1$word\n"
           "    [[ $word == \"$cur\"* ]] || continue\n"
           "    word=${word//;/\\\\;} word=${word//&/\\\\&} word=${word//|/\\\\|}\n"
           "    COMPREPLY+=(\"$word$3\")\n"
           "  done\n"
           "  [ -z \"$3\" ] || compopt -o nospace 2>/dev/null\n"
           "}\n"
           "\n"
           "_weapons_dat() {\n"
           "  local cur=${COMP_WORDS[COMP_CWORD]} options option= colon= i\n"
           "  local columns=\"" +
           ColumnWords(true) + "\"\n  local fields=\"" + ColumnWords(false) +
           "\"\n"
           "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "    COMPREPLY=($(compgen -W \"" +
           names +
           " help --help --version\" -- \"$cur\"))\n"
           "    return\n"
           "  fi\n"
           "  if [ \"${COMP_WORDS[1]}\" = help ]; then\n"
           "    [ \"$COMP_CWORD\" -eq 2 ] && COMPREPLY=($(compgen -W \"" +
           names +
           " help\" -- \"$cur\"))\n"
           "    return\n"
           "  fi\n"
           "  # After --, no word is an option.\n"
           "  for ((i = 2; i < COMP_CWORD; i++)); do [ \"${COMP_WORDS[i]}\" = -- ] && return; done\n"
           "  # The option whose value is begun: bash splits --sep=X at the = and\n"
           "  # MOD:COLUMN at the :, its word for nothing yet after one is the sign,\n"
           "  # where readline's is empty.\n"
           "  i=$((COMP_CWORD - 1))\n"
           "  if [ \"$cur\" = = ] || [ \"$cur\" = : ]; then cur= i=$COMP_CWORD; fi\n"
           "  if [ \"${COMP_WORDS[i]}\" = : ] && [ \"$i\" -ge 4 ]; then colon=1 i=$((i - 2)); fi\n"
           "  [ \"${COMP_WORDS[i]}\" = = ] && i=$((i - 1))\n"
           "  [ \"$i\" -ge 2 ] && option=${COMP_WORDS[i]}\n"
           "  case ${COMP_WORDS[1]}/$option in\n" +
           cases +
           "    *) return ;;\n"
           "  esac\n"
           "  # An option where one is begun; else a file name, as readline gives it.\n"
           "  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$options\" -- \"$cur\")); fi\n"
           "}\n"
           "complete -o default -F _weapons_dat weapons-dat\n";
}

std::string ZshCompletion() {
    std::string described, cases;
    for (const Command* command : CommandTable()) {
        // Each entry is name:summary for _describe, so a colon in the name is backslashed before
        // the pair is single-quoted.
        described += "    " + SingleQuoted(Escaped(command->name, ":") + ":" + command->summary) + "\n";
        std::string arguments = command->output != OutputRule::kNone ? " \\\n        '-o:OUT:_files'" : "";
        for (const Option& option : OptionsOf(*command)) {
            const std::string excluded = Excluded(*command, option.name);
            // An option that rules out others gets them in parentheses before its name, and a
            // repeatable one gets a *, as _arguments specs take them: (--a --b)*--c.
            std::string argument =
                (excluded.empty() ? "" : "(" + excluded + ")") + (option.repeatable ? "*" : "") + option.name;
            if (option.takes_value) {
                // The = form lets the value come in the same word after = or as the next word; the
                // value's name is the message shown, with its colons escaped.
                argument += "=:" + Escaped(option.value_name, ":") + ":";
                switch (option.form) {
                // A lone space as the action shows the message and completes nothing, which suits
                // free text.
                case ValueForm::kText: argument += " "; break;
                case ValueForm::kFile: argument += "_files"; break;
                case ValueForm::kWords: argument += "(" + Escaped(option.words, ";|&") + ")"; break;
                // _sequence completes a comma-separated list, each element from the column names.
                case ValueForm::kColumnList: argument += "_sequence compadd - $weapons_dat_columns"; break;
                case ValueForm::kColumnFirst: argument += "_weapons_dat_column_first"; break;
                case ValueForm::kColumnLast: argument += "_weapons_dat_column_last"; break;
                }
            }
            arguments += " \\\n        " + SingleQuoted(argument);
        }
        // -S makes -- end the options. After the command's own specs come --help and any number of
        // file arguments.
        cases += std::string("    ") + command->name + ")\n      _arguments -S :" + arguments +
                 " \\\n        '--help' '*:file:_files' ;;\n";
    }
    // The command word is shifted off words and CURRENT lowered, so that _arguments in each arm
    // sees the command as the program name and its options after it.
    return "#compdef weapons-dat\n"
           "# zsh completion for weapons-dat, made from its table of commands.\n"
           "\n"
           "# COLUMN=MOD: a column, then a file; and MOD:COLUMN.\n"
           "_weapons_dat_column_first() {\n"
           "  if compset -P '*='; then _files; else compadd -S = -- $weapons_dat_fields; fi\n"
           "}\n"
           "_weapons_dat_column_last() {\n"
           "  if compset -P '*:'; then compadd -- $weapons_dat_fields; else _files; fi\n"
           "}\n"
           "\n"
           "_weapons-dat() {\n"
           "  local -a commands=(\n" +
           described +
           "  )\n"
           "  local -a weapons_dat_columns=(" +
           ColumnWords(true) + ") weapons_dat_fields=(" + ColumnWords(false) +
           ")\n"
           "  if (( CURRENT == 2 )); then\n"
           "    local -a more=('help:more about one command' '--help:what the tool does' '--version:its version')\n"
           "    _describe command commands -- more\n"
           "    return\n"
           "  fi\n"
           "  local command=$words[2]\n"
           "  shift words\n"
           "  (( CURRENT-- ))\n"
           "  case $command in\n"
           "    help) (( CURRENT == 2 )) && _describe command commands ;;\n" +
           cases +
           "  esac\n"
           "}\n"
           "\n"
           "_weapons-dat \"$@\"\n";
}

std::string FishCompletion() {
    std::string lines;
    // Every fish line is complete for weapons-dat with a -n condition; the condition's text
    // follows this prefix.
    const std::string in = "complete -c weapons-dat -n ";
    for (const Command* command : CommandTable()) {
        // -f keeps file names out while the command itself is being chosen.
        lines += in + "__weapons_dat_first -f -a " + command->name + " -d " + SingleQuoted(command->summary) + "\n";
        // The condition holds while this command is the second word and no -- has come yet, so it
        // gates every option line below.
        const std::string when = in + SingleQuoted(std::string("__weapons_dat_in ") + command->name);
        // -r makes -o need a value, and -F offers file names for it.
        if (command->output != OutputRule::kNone) lines += when + " -s o -r -F\n";
        for (const Option& option : OptionsOf(*command)) {
            // option.name + 2 skips the name's first two characters, its dashes, since -l takes
            // the bare long name.
            std::string line = when + " -l " + (option.name + 2);
            if (option.takes_value) {
                switch (option.form) {
                // -x needs a value but offers no files, so free text gets no candidates.
                case ValueForm::kText: line += " -x"; break;
                case ValueForm::kFile: line += " -r -F"; break;
                case ValueForm::kWords: line += " -x -a " + SingleQuoted(Escaped(option.words, ";|&")); break;
                // The list helper gets , as its separator and the column names, and prints each
                // name after the part already typed up to the last comma.
                case ValueForm::kColumnList: line += " -x -a '(__weapons_dat_list , $__weapons_dat_columns)'"; break;
                case ValueForm::kColumnFirst: line += " -x -a '(__weapons_dat_column_first)'"; break;
                case ValueForm::kColumnLast: line += " -x -a '(__weapons_dat_column_last)'"; break;
                }
            }
            lines += line + "\n";
        }
        lines += when + " -l help\n";
    }
    // __weapons_dat_value strips a leading --option=, so the column helpers work whether the value
    // is joined to its option or typed as the next word.
    return "# fish completion for weapons-dat, made from its table of commands.\n"
           "\n"
           "set -g __weapons_dat_columns " +
           ColumnWords(true) + "\nset -g __weapons_dat_fields " + ColumnWords(false) +
           "\n"
           "\n"
           "# Whether no command is typed yet.\n"
           "function __weapons_dat_first\n"
           "    test (count (commandline -opc)) -eq 1\n"
           "end\n"
           "\n"
           "# Whether the command typed is $argv[1], and no -- yet, after which no\n"
           "# word is an option.\n"
           "function __weapons_dat_in -a name\n"
           "    set -l words (commandline -opc)\n"
           "    test (count $words) -ge 2; and test \"$words[2]\" = $name; or return 1\n"
           "    not contains -- -- $words[3..-1]\n"
           "end\n"
           "\n"
           "# The value begun, without the option before an =.\n"
           "function __weapons_dat_value\n"
           "    string replace -r -- '^--[a-z-]+=' '' (commandline -ct)\n"
           "end\n"
           "\n"
           "# Each of $argv[2..] after the value's text up to its last $argv[1].\n"
           "function __weapons_dat_list -a separator\n"
           "    set -l value (__weapons_dat_value)\n"
           "    set -l head (string replace -r -- \"[^$separator]*\\$\" '' $value)\n"
           "    printf '%s\\n' $head$argv[2..-1]\n"
           "end\n"
           "\n"
           "# COLUMN=MOD: a column, then a file; and MOD:COLUMN.\n"
           "function __weapons_dat_column_first\n"
           "    set -l value (__weapons_dat_value)\n"
           "    if string match -q -- '*=*' $value\n"
           "        set -l column (string split -m 1 = -- $value)[1]\n"
           "        printf '%s\\n' $column=(__fish_complete_path (string split -m 1 = -- $value)[2])\n"
           "    else\n"
           "        printf '%s=\\n' $__weapons_dat_fields\n"
           "    end\n"
           "end\n"
           "function __weapons_dat_column_last\n"
           "    set -l value (__weapons_dat_value)\n"
           "    if string match -q -- '*:*' $value\n"
           "        __weapons_dat_list : $__weapons_dat_fields\n"
           "    else\n"
           "        __fish_complete_path $value\n"
           "    end\n"
           "end\n"
           "\n" +
           in + "__weapons_dat_first -f -a help -d 'more about one command'\n" + in +
           "__weapons_dat_first -l help -d 'what the tool does'\n" + in +
           "__weapons_dat_first -l version -d 'its version'\n" + in +
           "'__weapons_dat_in help; and test (count (commandline -opc)) -eq 2' -f -a " +
           SingleQuoted(CommandNames() + " help") + "\n" + lines;
}
