// The common dialog library is delay-loaded (see CMakeLists.txt). Should it
// fail to load, the delay-load helper would raise an exception; this hook has
// it answer with a dialog that chose no file instead.
#include <windows.h>
#include <commdlg.h>
#include <delayimp.h>

namespace {

// GetOpenFileNameW and GetSaveFileNameW, the only delay-loaded functions,
// share this signature.
BOOL WINAPI NoFileChosen(LPOPENFILENAMEW) { return FALSE; }

FARPROC WINAPI OnDelayLoadFailure(unsigned notification, PDelayLoadInfo) {
    switch (notification) {
    // The helper then looks the function up in the exe itself, which exports
    // nothing, and so comes back here for each function.
    case dliFailLoadLib: return reinterpret_cast<FARPROC>(GetModuleHandleA(nullptr));
    // Through void (*)(), the type that stands for any function.
    case dliFailGetProc: return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(NoFileChosen));
    default: return nullptr;
    }
}

}  // namespace

extern "C" {
PfnDliHook __pfnDliFailureHook2 = OnDelayLoadFailure;
}
