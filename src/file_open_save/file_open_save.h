#pragma once

#include "platform.h"

constexpr int kModeOpen = 0;
constexpr int kModeSave = 1;  // any non-zero mode saves

// Asks for a file and loads it into the weapon table (mode 0) or writes the
// table to it (any other mode). Returns 0 after a failure it has reported in
// a box owned by `window`, otherwise 1, a cancelled dialog included.
int DoFileOpenSave(HWND window, int mode);
