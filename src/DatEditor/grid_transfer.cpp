/*
 * Copies values between the grid's cells and the weapon table. FillGrid writes every row cell and
 * byte cell from the table and remembers each name as filled. ReadGrid copies the other way,
 * taking each number through ReadGridNumber, the same reading CheckGrid uses, so Save's check and
 * its copy agree on every cell. CellTextOf holds one cell's text in malloc'd memory until it goes
 * out of scope.
 */
#include "grid_transfer.h"

#include <cstdlib>
#include <cstring>

#include "cell_reading.h"
#include "name_cells.h"

namespace {

// TRUE makes the cell show the value as signed, so -128 shows as -128 rather than as a large
// unsigned number.
void SetCellInt(HWND window, int id, int value) { SetDlgItemInt(window, id, static_cast<UINT>(value), TRUE); }

// The check's own reading, not GetDlgItemInt's, which takes "12abc" for 12.
int GetCellNumber(HWND window, int id, const NumberField& field) {
    int value = 0;
    // A null or refused text leaves value at its 0, so a cell CheckGrid would refuse reads as 0,
    // as an empty one does.
    ReadGridNumber(CellText(window, id).text(), field, value);
    return value;
}

// A loaded name may fill all its bytes with no NUL.
void SetCellName(HWND window, int row, const char (&name)[kNameSize]) {
    // One byte more than the name, zeroed, so a name filling all 16 bytes still ends in a NUL.
    char text[kNameSize + 1] = {};
    std::memcpy(text, name, kNameSize);
    SetDlgItemTextA(window, RowCellId(row, kNameColumn), text);
    RememberFilledName(window, row, name);
}

// A name left as Open filled it goes back as the bytes it came from. Any
// other is read with one byte more than a name holds, to tell a longer
// text, which leaves the stored name as it was, from one that fits.
void GetCellName(HWND window, int row, char (&name)[kNameSize]) {
    if (NameUntouched(window, row)) {
        std::memcpy(name, FilledNameBytes(row), kNameSize);
        return;
    }
    char text[kNameSize + 2] = {};
    // A size of kNameSize + 2 lets the control copy up to 17 characters and the NUL, so a text one
    // byte too long reads as 17 bytes rather than being cut to a fitting 16.
    GetDlgItemTextA(window, RowCellId(row, kNameColumn), text, kNameSize + 2);
    ReadNameCell(text, std::strlen(text), name);
}

int TextLength(HWND cell, char*) { return static_cast<int>(SendMessageA(cell, WM_GETTEXTLENGTH, 0, 0)); }
int TextLength(HWND cell, wchar_t*) { return GetWindowTextLengthW(cell); }
void GetText(HWND cell, char* text, int size) {
    SendMessageA(cell, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text));
}
void GetText(HWND cell, wchar_t* text, int size) { GetWindowTextW(cell, text, size); }

}  // namespace

template <typename Char>
CellTextOf<Char>::CellTextOf(HWND window, int id) {
    HWND cell = GetDlgItem(window, id);
    // One more than the length for the NUL; an empty cell gets a buffer of one Char.
    const int size = TextLength(cell, static_cast<Char*>(nullptr)) + 1;
    text_ = static_cast<Char*>(std::malloc(static_cast<std::size_t>(size) * sizeof(Char)));
    if (!text_) return;
    // Set first so the text is an empty string should the get copy nothing.
    text_[0] = 0;
    GetText(cell, text_, size);
}

template <typename Char>
CellTextOf<Char>::~CellTextOf() {
    std::free(text_);
}

// The members are defined in this file, so only these two character types can be used.
template class CellTextOf<char>;
template class CellTextOf<wchar_t>;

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
                SetCellName(window, row, val_name[row]);
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j) SetCellInt(window, ByteCellId(row, j), WeaponByte(the_table, row, j));
}

void ReadGrid(HWND window) {
    for (int row = 0; row < kWeaponCount; ++row)
        for (int col = 0; col < kRowColumns; ++col) {
            const int id = RowCellId(row, col);
            // Only the name column has no values; it goes through GetCellName, and every other
            // column is read with its own field's range.
            if (int* values = kRowColumnLayout[col].values)
                values[row] = GetCellNumber(window, id, RowField(col));
            else
                GetCellName(window, row, val_name[row]);
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j)
            WeaponByte(the_table, row, j) = GetCellNumber(window, ByteCellId(row, j), ByteField(j));
}
