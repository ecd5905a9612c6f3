/*
 * Keeps, in static arrays indexed by row, the text each name cell showed right after Open filled
 * it and the bytes it came from. NameUntouched compares a cell's text with the kept text.
 */
#include "name_cells.h"

#include <cstring>
#include <cwchar>

#include "ids.h"

namespace {

// A name of 16 bytes is at most 16 characters; one more tells a longer
// text from it.
constexpr int kFilledSize = kNameSize + 1;
// One character more than a kept text can hold, so a longer text can't compare equal.
constexpr int kReadSize = kNameSize + 2;

wchar_t filled_texts[kWeaponCount][kFilledSize];
char filled_bytes[kWeaponCount][kNameSize];

HWND NameCell(HWND window, int row) { return GetDlgItem(window, RowCellId(row, kNameColumn)); }

}  // namespace

void RememberFilledName(HWND window, int row, const char (&bytes)[kNameSize]) {
    std::memcpy(filled_bytes[row], bytes, kNameSize);
    filled_texts[row][0] = L'\0';
    GetWindowTextW(NameCell(window, row), filled_texts[row], kFilledSize);
}

bool NameUntouched(HWND window, int row) {
    wchar_t text[kReadSize] = {};
    GetWindowTextW(NameCell(window, row), text, kReadSize);
    return std::wcscmp(text, filled_texts[row]) == 0;
}

const char* FilledNameBytes(int row) { return filled_bytes[row]; }
