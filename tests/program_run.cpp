#include "program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "table_fixture.h"

std::string Text(const std::filesystem::path& path) {
    const Image bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

Result RunShell(const std::string& command, const std::filesystem::path& scratch) {
    const std::string run = command + " >'" + (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "'";
    const int status = std::system(run.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(scratch / "out"), Text(scratch / "err")};
}
