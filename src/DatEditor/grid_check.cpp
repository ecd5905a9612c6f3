#include "grid_check.h"

#include "cell_focus.h"
#include "file_texts.h"  // the caption the file routine's errors have
#include "grid_transfer.h"
#include "texts.h"

namespace {

// Labelled as weapons-dat labels a weapon: its row and its name as typed.
// wsprintfA, not snprintf, which would double the exe's size; it writes at
// most kWsprintfMax characters, so a very long text is cut short.
void Refuse(HWND window, int row, int id, const NumberField& field, const char* text) {
    constexpr int kWsprintfMax = 1024;
    const CellText name(window, RowCellId(row, kNameColumn));
    char message[kWsprintfMax + 1];
    wsprintfA(message, TEXT_VALUE_NOT_HELD, row, name.text() ? name.text() : "", field.name, text ? text : "",
              field.min, field.max);
    MessageBoxA(window, message, TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
    FocusCell(window, id);
}

bool Holds(HWND window, int row, int id, const NumberField& field) {
    const CellText text(window, id);
    int value;
    if (ReadNumber(text.text(), field, value)) return true;
    Refuse(window, row, id, field, text.text());
    return false;
}

}  // namespace

bool CheckGrid(HWND window) {
    for (int row = 0; row < kWeaponCount; ++row) {
        for (int col = 0; col < kRowColumns; ++col)
            if (col != kNameColumn && !Holds(window, row, RowCellId(row, col), RowField(col))) return false;
        for (int j = 0; j < kByteCount; ++j)
            if (!Holds(window, row, ByteCellId(row, j), ByteField(j))) return false;
    }
    return true;
}
