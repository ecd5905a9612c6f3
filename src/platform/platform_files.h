// The file calls alone, for code that must not pull in the window system:
// kernel32's on Windows, the headless stand-in's file half elsewhere.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "headless_files.h"
#endif
