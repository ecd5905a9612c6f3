// The cell being typed in, kept while another window is active and given
// back after, as the dialog manager keeps a dialog's focus.
#pragma once

#include "platform.h"

// Remembers the cell of `window` that has the focus, if one has.
void RememberFocusedCell(HWND window);

// Gives the remembered cell the focus; false when there is none.
bool RestoreFocusedCell(HWND window);

// Puts the focus in cell `id` with its text selected, and remembers it.
void FocusCell(HWND window, int id);
