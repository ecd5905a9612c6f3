// weapons-dat: Weapons.dat to CSV and back, diffs and checks, from the
// command line, through the editor's own codec.
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "double_click.h"
#endif

#include "cli.h"

#ifdef _WIN32
namespace {

bool IsConsole(DWORD stream) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

ConsoleFacts Facts(int argc) {
    DWORD ids[2];
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");  // Wine's exports wine_get_version
    return {static_cast<int>(GetConsoleProcessList(ids, 2)), IsConsole(STD_INPUT_HANDLE), IsConsole(STD_OUTPUT_HANDLE),
            argc <= 1, ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr};
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as on Linux: no LF to CRLF on the way out, and a
    // Weapons.dat on standard input read as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (WaitsForEnter(Facts(argc))) return ShowHelpAndWait();
#endif
    return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
