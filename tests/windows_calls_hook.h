// Every call of the door's wide half (windows_calls.h) through a test's
// hook first, on the headless stand-in: the hook counts the calls, lets
// each through, makes it fail as a full disk (or another error) would, or
// ends the process there.
#pragma once

#include "platform_files.h"

// Called before call `number` (1 the first since the hook was set) of
// `call`; true makes it fail: it returns the call's failure value with
// the hook's error, and a close still closes.
using CallHook = bool (*)(const char* call, int number);

// Sets `hook` on every call of DoorWindowsCalls(), counting from 1; a call
// it fails sets `error`.
void HookWindowsCalls(CallHook hook, DWORD error = ERROR_DISK_FULL);

// The real calls again.
void UnhookWindowsCalls();
