// Runs of a built program from the tests, as a shell runs it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct Result {
    int status;  // the exit status, or -1 when it didn't exit
    std::string out;
    std::string err;
};

// A file's bytes as a string, and a file made of a string's bytes.
std::string Text(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// Every `from` in `text` replaced by `to`.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to);

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Runs shell `command`, its standard output and error caught in files in
// `scratch`.
Result RunShell(const std::string& command, const std::filesystem::path& scratch);

// A scratch folder `dir`, "work dir", holding the sample as Weapons.dat, and
// runs of the built weapons-dat in it with `args` as a shell would split
// them, standard input empty.
class SampleFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Result Run(const std::string& args);

    std::filesystem::path root, dir;
};
