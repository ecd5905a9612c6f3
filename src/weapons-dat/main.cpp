// weapons-dat: Weapons.dat to CSV and back, diffs and checks, from the
// command line, through the editor's own codec.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console.h"
#include "double_click.h"
#include "wide_text.h"
#endif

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

#ifdef _WIN32
bool IsConsole(DWORD stream) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

ConsoleFacts ObservedConsole(int argc) {
    DWORD ids[2];
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");  // Wine's exports wine_get_version
    return {static_cast<int>(GetConsoleProcessList(ids, 2)), IsConsole(STD_INPUT_HANDLE), IsConsole(STD_OUTPUT_HANDLE),
            argc <= 1, ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr};
}
#endif

}  // namespace

#ifdef _WIN32
// The arguments as typed, whatever their script (the ANSI ones would have
// '?' for what the code page lacks), held as UTF-8.
int wmain(int argc, wchar_t** argv) {
    // The same bytes as on Linux: no LF to CRLF on the way out, and a
    // Weapons.dat on standard input read as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    const bool waits = WaitsForEnter(ObservedConsole(argc));
    StartConsoleOutput();
    if (waits) return ShowHelpAndWait();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Utf8Text(argv[i]));
    return Finished(RunCommandLine(args));
}
#else
int main(int argc, char** argv) { return Finished(RunCommandLine(std::vector<std::string>(argv + 1, argv + argc))); }
#endif
