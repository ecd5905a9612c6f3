// Whether text typed or pasted into a cell has bytes in the system's ANSI
// code page, which the file's names are in.
#pragma once

#include "platform.h"

// The first code point of `text` that the code page holds no bytes for (one
// its conversion would replace or change to a look-alike), or 0 when it
// holds them all.
unsigned FirstOutsideCodePage(const wchar_t* text);
