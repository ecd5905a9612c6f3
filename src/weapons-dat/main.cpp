// weapons-dat: Weapons.dat to CSV and back, diffs and checks, from the
// command line, through the editor's own codec.
#include <csignal>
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
#include "door.h"
#include "in_out.h"

#ifdef _WIN32
namespace {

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

}  // namespace

// The arguments as typed, whatever their script (the ANSI ones would have
// '?' for what the code page lacks), held as UTF-8.
int wmain(int argc, wchar_t** argv) {
    CleanUpOnStop();
    // The same bytes as on Linux: no LF to CRLF on the way out, and a
    // Weapons.dat on standard input read as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    const bool waits = WaitsForEnter(ObservedConsole(argc));
    StartConsoleOutput();
    if (waits) return RunEnded(ShowHelpAndWait());
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Utf8Text(argv[i]));
    return RunEnded(RunCommandLine(args));
}
#else
int main(int argc, char** argv) {
    CleanUpOnStop();
    // A pipe's reader gone is a failed write the run reports, as on
    // Windows: SIGPIPE would end it unsaid after it replaced a file, and
    // with its lock still there.
    std::signal(SIGPIPE, SIG_IGN);
    return RunEnded(RunCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
}
#endif
