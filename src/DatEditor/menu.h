#pragma once

#include "platform.h"

// Builds the File and Help popups on a new menu bar and attaches it; false
// if any part of it can't be made.
bool CreateMainMenu(HWND window);
