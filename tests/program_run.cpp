/*
 * Builds and runs shell commands for the tests, catching standard output and error in scratch
 * files and reading them back as strings. SampleFolder makes a scratch root with a "work dir"
 * folder inside it that holds the sample image as Weapons.dat. Run changes into that folder and
 * starts the built program with an empty file as standard input.
 */
#include "program_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "table_fixture.h"
#include "weapons_file.h"

std::string Text(const std::filesystem::path& path) {
    const Image bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

Result RunShell(const std::string& command, const std::filesystem::path& scratch) {
    // Backups only where a test asks for them, not because the caller's
    // shell exports the variable.
    unsetenv("WEAPONS_DAT_BACKUP");
    // Single quotes keep paths with spaces, such as "work dir", as one word for the shell.
    const std::string run = command + " >'" + (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "'";
    const int status = std::system(run.c_str());
    // A run stopped by a signal has no exit status and reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(scratch / "out"), Text(scratch / "err")};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
    // Searching again past the inserted text keeps a `to` that contains `from` from being replaced
    // again; ReplacedAll("aa", "a", "ab") gives "abab".
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void SampleFolder::SetUp() {
    root = ScratchDir();
    dir = root / "work dir";
    std::filesystem::create_directory(dir);
    WriteBytes(dir / "Weapons.dat", SampleImage());
}

void SampleFolder::TearDown() { std::filesystem::remove_all(root); }

Result SampleFolder::Run(const std::string& args) {
    // An empty file as standard input, so a program that reads input gets end of file at once
    // instead of waiting.
    WriteText(root / "nothing", "");
    return RunShell(
        "cd '" + dir.string() + "' && '" WEAPONS_DAT_EXE "' " + args + " <'" + (root / "nothing").string() + "'", root);
}
