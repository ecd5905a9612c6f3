// The two copies between the grid and the weapon table.
#pragma once

#include "platform.h"

// Table to grid: every cell, numbers signed, a name up to its NUL.
void FillGrid(HWND window);

// Grid to table: every element but the name bytes after each terminator.
// Text that isn't a number reads as 0; nothing is range-checked here.
void ReadGrid(HWND window);
