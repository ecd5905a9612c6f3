// The Windows half's stop: Ctrl-C, Ctrl-Break and a closed console remove
// the files the run is making, then the system's own handler ends the run.
// The handler runs on a thread of its own while the run goes on.
#include <windows.h>

#include "door.h"
#include "stop_list.h"

namespace {

void Remove(const wchar_t* name) { DeleteFileW(name); }

BOOL WINAPI OnStop(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) RemoveHeld<wchar_t>(Remove);
    // Not handled: the next handler, the system's, ends the run, and with it
    // every handle, each lock among them.
    return FALSE;
}

}  // namespace

void CleanUpOnStop() { SetConsoleCtrlHandler(OnStop, TRUE); }
