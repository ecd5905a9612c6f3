// The command line: finds the command, checks its arguments and runs it.
#pragma once

#include <string>
#include <vector>

// The exit status of `weapons-dat ARGS...`; messages go to standard error.
int RunCommandLine(const std::vector<std::string>& args);
