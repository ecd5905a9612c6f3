#include "grid_transfer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

void SetCellInt(HWND window, int id, int value) { SetDlgItemInt(window, id, static_cast<UINT>(value), TRUE); }

// The check's own reading, not GetDlgItemInt's, which takes "12abc" for 12.
int GetCellNumber(HWND window, int id, const NumberField& field) {
    int value = 0;
    ReadNumber(CellText(window, id).text(), field, value);
    return value;
}

// A loaded name may fill all its bytes with no NUL.
void SetCellName(HWND window, int id, const char (&name)[kNameSize]) {
    char text[kNameSize + 1] = {};
    std::memcpy(text, name, kNameSize);
    SetDlgItemTextA(window, id, text);
}

// One byte more than a name holds, to tell a text of 16 characters or more
// (its first 16 bytes, no NUL, as a file may hold) from a shorter one, which
// goes over the stored name with its NUL and leaves the bytes after it.
void GetCellName(HWND window, int id, char (&name)[kNameSize]) {
    char text[kNameSize + 1] = {};
    GetDlgItemTextA(window, id, text, kNameSize + 1);
    std::memcpy(name, text, std::min<std::size_t>(std::strlen(text) + 1, kNameSize));
}

}  // namespace

CellText::CellText(HWND window, int id) {
    HWND cell = GetDlgItem(window, id);
    const LRESULT length = SendMessageA(cell, WM_GETTEXTLENGTH, 0, 0);
    text_ = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!text_) return;
    text_[0] = '\0';
    SendMessageA(cell, WM_GETTEXT, static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(text_));
}

CellText::~CellText() { std::free(text_); }

// Digits past the largest int are not added, so the value stays out of
// every range without overflowing.
bool ReadNumber(const char* text, const NumberField& field, int& value) {
    if (!text) return false;
    const char* at = text;
    while (*at == ' ') ++at;
    const char* end = at + std::strlen(at);
    while (end > at && end[-1] == ' ') --end;
    if (at == end) {
        value = 0;
        return true;
    }
    const bool negative = *at == '-';
    if (negative) ++at;
    if (at == end) return false;
    long long number = 0;
    for (; at < end; ++at) {
        if (*at < '0' || *at > '9') return false;
        if (number <= INT_MAX) number = number * 10 + (*at - '0');
    }
    if (negative) number = -number;
    if (number < field.min || number > field.max) return false;
    value = static_cast<int>(number);
    return true;
}

void FillGrid(HWND window) {
    for (int row = 0; row < kWeaponCount; ++row)
        for (int col = 0; col < kRowColumns; ++col) {
            const int id = RowCellId(row, col);
            if (int* values = kRowColumnLayout[col].values)
                SetCellInt(window, id, values[row]);
            else
                SetCellName(window, id, val_name[row]);
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j) SetCellInt(window, ByteCellId(row, j), WeaponByte(the_table, row, j));
}

void ReadGrid(HWND window) {
    for (int row = 0; row < kWeaponCount; ++row)
        for (int col = 0; col < kRowColumns; ++col) {
            const int id = RowCellId(row, col);
            if (int* values = kRowColumnLayout[col].values)
                values[row] = GetCellNumber(window, id, RowField(col));
            else
                GetCellName(window, id, val_name[row]);
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j)
            WeaponByte(the_table, row, j) = GetCellNumber(window, ByteCellId(row, j), ByteField(j));
}
