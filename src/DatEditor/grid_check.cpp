#include "grid_check.h"

#include <cstring>

#include "cell_focus.h"
#include "cell_reading.h"
#include "file_texts.h"  // the caption the file routine's errors have
#include "grid_transfer.h"
#include "texts.h"

namespace {

// wsprintfA, not snprintf, which would double the exe's size; it writes at
// most kWsprintfMax characters, so a very long text is cut short.
constexpr int kWsprintfMax = 1024;

const char* TextOrNone(const CellText& text) { return text.text() ? text.text() : ""; }

void Refuse(HWND window, int id, const char* message) {
    MessageBoxA(window, message, TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
    FocusCell(window, id);
}

// Labelled as weapons-dat labels a weapon: its row and its name as typed.
bool Holds(HWND window, int row, int id, const NumberField& field) {
    const CellText text(window, id);
    int value;
    if (ReadGridNumber(text.text(), field, value)) return true;
    const CellText name(window, RowCellId(row, kNameColumn));
    char message[kWsprintfMax + 1];
    wsprintfA(message, TEXT_VALUE_NOT_HELD, row, TextOrNone(name), field.name, TextOrNone(text), field.min, field.max);
    Refuse(window, id, message);
    return false;
}

// A name is as long as its bytes in the code page: what the file counts.
bool NameHolds(HWND window, int row) {
    const int id = RowCellId(row, kNameColumn);
    const CellText name(window, id);
    const std::size_t length = std::strlen(TextOrNone(name));
    char stored[kNameSize];
    if (name.text() && ReadNameCell(name.text(), length, stored) == NameRead::kTaken) return true;
    char message[kWsprintfMax + 1];
    wsprintfA(message, TEXT_NAME_NOT_HELD, row, TextOrNone(name), static_cast<int>(length), kNameSize);
    Refuse(window, id, message);
    return false;
}

}  // namespace

bool CheckGrid(HWND window) {
    for (int row = 0; row < kWeaponCount; ++row) {
        for (int col = 0; col < kRowColumns; ++col)
            if (col == kNameColumn ? !NameHolds(window, row) : !Holds(window, row, RowCellId(row, col), RowField(col)))
                return false;
        for (int j = 0; j < kByteCount; ++j)
            if (!Holds(window, row, ByteCellId(row, j), ByteField(j))) return false;
    }
    return true;
}
