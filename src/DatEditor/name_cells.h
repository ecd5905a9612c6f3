// The name cells as Open filled them: the text each showed and the bytes it
// was filled from, so that Save writes a name nobody changed as the file
// had it, whatever the code page made of its bytes.
#pragma once

#include "platform.h"
#include "weapon_table.h"

// Remembers the text the name cell of `row` shows now, filled from `bytes`.
void RememberFilledName(HWND window, int row, const char (&bytes)[kNameSize]);

// True when the name cell of `row` shows the text it was filled with; at
// start every cell was filled with an empty name of all-zero bytes.
bool NameUntouched(HWND window, int row);

// The bytes the name cell of `row` was filled from.
const char* FilledNameBytes(int row);
