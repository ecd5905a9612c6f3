// Runs of a built program from the tests, as a shell runs it.
#pragma once

#include <filesystem>
#include <string>

struct Result {
    int status;  // the exit status, or -1 when it didn't exit
    std::string out;
    std::string err;
};

// A file's bytes as a string.
std::string Text(const std::filesystem::path& path);

// Runs shell `command`, its standard output and error caught in files in
// `scratch`.
Result RunShell(const std::string& command, const std::filesystem::path& scratch);
