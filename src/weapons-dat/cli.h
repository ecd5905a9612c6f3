// The command line: finds the command, checks its arguments and runs it.
#pragma once

#include <string>
#include <vector>

// The exit status of `weapons-dat ARGS...`; messages go to standard error.
int RunCommandLine(const std::vector<std::string>& args);

// For a double-click in Explorer: the summary and how to use the tool, then
// waits for Enter before its console closes.
int ShowHelpAndWait();
