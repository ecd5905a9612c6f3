/*
 * Holds one fault flag shared by the wrapped ReplaceFileA and MoveFileExA; whichever of them runs
 * first after FailNextReplace consumes it and fails, and every other call goes on to the real
 * function.
 */
#include "replace_faults.h"

#include "platform.h"

namespace {
bool fail_replace = false;

bool TakeFault() {
    if (!fail_replace) return false;
    // Cleared before failing, so exactly one call fails and a retry or a later step of the same
    // save reaches the real function.
    fail_replace = false;
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
}
}  // namespace

extern "C" {
BOOL __real_ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                         LPVOID reserved);
BOOL __real_MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);

BOOL __wrap_ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                         LPVOID reserved) {
    return TakeFault() ? FALSE : __real_ReplaceFileA(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL __wrap_MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
    return TakeFault() ? FALSE : __real_MoveFileExA(existing, target, flags);
}
}

namespace replace_faults {
void FailNextReplace() { fail_replace = true; }
void Reset() { fail_replace = false; }
}  // namespace replace_faults
