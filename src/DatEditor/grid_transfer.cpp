#include "grid_transfer.h"

#include <algorithm>
#include <cstring>

#include "grid_layout.h"

namespace {

void SetCellInt(HWND window, int id, int value) { SetDlgItemInt(window, id, static_cast<UINT>(value), TRUE); }
int GetCellInt(HWND window, int id) { return static_cast<int>(GetDlgItemInt(window, id, nullptr, TRUE)); }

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
        for (int j = 0; j < kByteCount; ++j) SetCellInt(window, ByteCellId(row, j), WeaponByte(row, j));
}

void ReadGrid(HWND window) {
    for (int row = 0; row < kWeaponCount; ++row)
        for (int col = 0; col < kRowColumns; ++col) {
            const int id = RowCellId(row, col);
            if (int* values = kRowColumnLayout[col].values)
                values[row] = GetCellInt(window, id);
            else
                GetCellName(window, id, val_name[row]);
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j) WeaponByte(row, j) = GetCellInt(window, ByteCellId(row, j));
}
