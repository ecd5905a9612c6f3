// The one place the program gets its window-system API from: the system's
// headers on Windows, elsewhere a headless stand-in with the same names,
// whose include directory the native build gives (tests/headless).
#pragma once

#ifdef _WIN32
#ifdef __MINGW32__
// The dialog functions are delay-loaded. Calls go to their import thunks, not
// straight through their __imp_ slots: the i386 linker drops a thunk nothing
// names, and the slot, which starts out pointing at it, would then be null.
// Before <windows.h>, which includes <commdlg.h> too.
#define WINCOMMDLGAPI
#endif
#include <windows.h>
#include <commdlg.h>
#else
#include "headless_win32.h"
#endif
