#pragma once

#include "platform.h"

// Runs the menu command `id`; anything else (cell notifications) is ignored.
void OnCommand(HWND window, int id);
