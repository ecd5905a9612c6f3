// The subcommands. Each returns the exit status and prints its own messages.
#pragma once

#include <string>

// Exit statuses.
constexpr int kExitOk = 0;          // done; equal; valid
constexpr int kExitNo = 1;          // diff: different; check: not valid
constexpr int kExitTrouble = 2;     // usage, a file that can't be read or written, a bad CSV

// `output` empty means standard output.
int Dump(const std::string& file, const std::string& output);
int Load(const std::string& csv, const std::string& output);
int Diff(const std::string& a, const std::string& b);
int Check(const std::string& file);
