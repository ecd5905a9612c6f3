// A test build of weapons-dat.exe that ends itself, as a kill would, just
// before call DATEDITOR_STOP_AT_CALL (1 the first) of the file door's wide
// half, with exit status 77; the program as built otherwise.
#include <windows.h>

#include <cstdlib>

#include "windows_calls_hook.h"

// weapons-dat's own wmain, renamed for this build.
int weapons_dat_wmain(int argc, wchar_t** argv);

namespace {

int stop_at = 0;

bool StopHere(const char*, int number) {
    if (number == stop_at) TerminateProcess(GetCurrentProcess(), 77);
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const char* at = std::getenv("DATEDITOR_STOP_AT_CALL");
    stop_at = at ? std::atoi(at) : 0;
    if (stop_at > 0) HookWindowsCalls(StopHere);
    return weapons_dat_wmain(argc, argv);
}
