// weapons-dat: Weapons.dat to CSV and back, diffs and checks, from the
// command line, through the editor's own codec.
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as on Linux: no LF to CRLF on the way out, and a
    // Weapons.dat on standard input read as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
