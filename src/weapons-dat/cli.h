// The command line: finds the command, checks its arguments and runs it.
#pragma once

#include <string>
#include <vector>

struct Args;
struct Command;
struct Option;
struct OptionRule;

// Every command, in the order --help lists them.
std::vector<const Command*> CommandTable();

// Every option `command` takes but -o: its own, and for one with -o the
// backup options.
std::vector<Option> OptionsOf(const Command& command);

// The rules between the options of `command`: its own, and for one with -o
// that --backup and --no-backup don't go together.
std::vector<OptionRule> RulesOf(const Command& command);

// The usage problem of the first rule of its command that `args` breaks, or
// "".
std::string BrokenRule(const Args& args);

// What --help says (for a null `command`), or help COMMAND.
std::string HelpText(const Command* command);

// --help's lines on the exit statuses; and what the environment changes,
// one paragraph.
std::string StatusText();
std::string EnvironmentText();

// The exit status of `weapons-dat ARGS...`; messages go to standard error.
int RunCommandLine(const std::vector<std::string>& args);

// For a double-click in Explorer: the summary and how to use the tool, then
// waits for Enter before its console closes.
int ShowHelpAndWait();
