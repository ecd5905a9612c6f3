#include "grid_transfer.h"

#include <cstdlib>
#include <cstring>

#include "cell_reading.h"

namespace {

void SetCellInt(HWND window, int id, int value) { SetDlgItemInt(window, id, static_cast<UINT>(value), TRUE); }

// The check's own reading, not GetDlgItemInt's, which takes "12abc" for 12.
int GetCellNumber(HWND window, int id, const NumberField& field) {
    int value = 0;
    ReadGridNumber(CellText(window, id).text(), field, value);
    return value;
}

// A loaded name may fill all its bytes with no NUL.
void SetCellName(HWND window, int id, const char (&name)[kNameSize]) {
    char text[kNameSize + 1] = {};
    std::memcpy(text, name, kNameSize);
    SetDlgItemTextA(window, id, text);
}

// One byte more than a name holds, to tell a longer text, which leaves the
// stored name as it was, from one that fits.
void GetCellName(HWND window, int id, char (&name)[kNameSize]) {
    char text[kNameSize + 2] = {};
    GetDlgItemTextA(window, id, text, kNameSize + 2);
    ReadNameCell(text, std::strlen(text), name);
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

bool ReadGridNumber(const char* text, const NumberField& field, int& value) {
    if (!text) return false;
    switch (ReadNumberCell(text, std::strlen(text), field.min, field.max, value)) {
    case NumberRead::kTaken: return true;
    case NumberRead::kEmpty: value = 0; return true;
    case NumberRead::kRefused: break;
    }
    return false;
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
