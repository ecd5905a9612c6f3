// Save's check that the file can hold every value the grid shows.
#pragma once

#include "platform.h"

// True when every number cell holds a value its field can, and every name
// fits its bytes. Otherwise the first cell that doesn't, row by row in
// weapons-dat's column order, is named in an Error box owned by `window`,
// and then has the focus with its text selected.
bool CheckGrid(HWND window);
