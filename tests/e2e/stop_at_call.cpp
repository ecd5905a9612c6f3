// A test build of weapons-dat.exe that ends itself, as a kill would, just
// before call DATEDITOR_STOP_AT_CALL (1 the first) of the file door's wide
// half, with exit status 77; or, with DATEDITOR_FAIL_CALL="NAME CODE",
// makes the first call NAME fail with Windows error CODE. The program as
// built otherwise.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "windows_calls_hook.h"

// weapons-dat's own wmain, renamed for this build.
int weapons_dat_wmain(int argc, wchar_t** argv);

namespace {

int stop_at = 0;
std::string fail_call;
bool failed = false;

bool StopHere(const char*, int number) {
    if (number == stop_at) TerminateProcess(GetCurrentProcess(), 77);
    return false;
}

bool FailFirst(const char* call, int) {
    if (failed || fail_call != call) return false;
    failed = true;
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const char* at = std::getenv("DATEDITOR_STOP_AT_CALL");
    stop_at = at ? std::atoi(at) : 0;
    if (stop_at > 0) HookWindowsCalls(StopHere);
    const char* fail = std::getenv("DATEDITOR_FAIL_CALL");
    if (const char* space = fail ? std::strchr(fail, ' ') : nullptr) {
        fail_call.assign(fail, space);
        HookWindowsCalls(FailFirst, static_cast<DWORD>(std::strtoul(space + 1, nullptr, 10)));
    }
    return weapons_dat_wmain(argc, argv);
}
