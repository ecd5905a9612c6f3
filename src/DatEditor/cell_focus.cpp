#include "cell_focus.h"

namespace {

// Null until a cell is remembered.
HWND focused_cell = nullptr;

}  // namespace

void RememberFocusedCell(HWND window) {
    HWND focus = GetFocus();
    if (focus && IsChild(window, focus)) focused_cell = focus;
}

// A cell of an earlier window (the tests make several) is not given back.
bool RestoreFocusedCell(HWND window) {
    if (!focused_cell || !IsChild(window, focused_cell)) return false;
    SetFocus(focused_cell);
    return true;
}

void FocusCell(HWND window, int id) {
    focused_cell = GetDlgItem(window, id);
    SetFocus(focused_cell);
    SendMessageA(focused_cell, EM_SETSEL, 0, -1);
}
