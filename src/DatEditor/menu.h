#pragma once

#include "platform.h"

// Builds the File and Help popups on a new menu bar and attaches it.
void CreateMainMenu(HWND window);
