// weapons-dat: Weapons.dat to CSV and back, diffs and checks, from the
// command line, through the editor's own codec.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "files.h"

namespace {

// A run whose standard output didn't all get there failed, said once.
int Finished(int status) {
    std::string error;
    if (StandardOutputDone(error)) return status;
    if (status != kExitTrouble) std::fprintf(stderr, "weapons-dat: %s\n", error.c_str());
    return kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) { return Finished(RunCommandLine(std::vector<std::string>(argv + 1, argv + argc))); }
