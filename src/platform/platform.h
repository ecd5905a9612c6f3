// The one place the program gets its window-system API from: the system's
// headers on Windows, a headless stand-in with the same names elsewhere.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <commdlg.h>
#else
#include "headless_win32.h"
#endif
