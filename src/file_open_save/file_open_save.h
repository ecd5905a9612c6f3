#pragma once

#include "platform.h"

constexpr int kModeOpen = 0;
constexpr int kModeSave = 1;  // any non-zero mode saves

// What DoFileOpenSave did.
constexpr int kFileFailed = 0;    // a failure, already reported in a box
constexpr int kFileDone = 1;      // the file was loaded or saved
constexpr int kNoFileChosen = 2;  // the dialog returned without a file

// Asks for a file and loads it into the weapon table (mode 0) or writes the
// table to it (any other mode). Only a completed load changes the table; a
// failed save leaves the file as it was.
int DoFileOpenSave(HWND window, int mode);
