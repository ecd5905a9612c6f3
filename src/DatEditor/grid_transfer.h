// The two copies between the grid and the weapon table.
#pragma once

#include "platform.h"

// Table to grid: every cell, numbers signed, a name up to its NUL.
void FillGrid(HWND window);

// Grid to table: every element but the name bytes after a terminator. A
// name of 16 characters or more keeps its first 16 bytes, with no NUL. Text
// that isn't a number reads as 0; nothing is range-checked here.
void ReadGrid(HWND window);
