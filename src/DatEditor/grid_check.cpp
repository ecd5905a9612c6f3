#include "grid_check.h"

#include <cstring>

#include "cell_focus.h"
#include "cell_reading.h"
#include "code_page.h"
#include "file_texts.h"  // the caption the file routine's errors have
#include "grid_transfer.h"
#include "name_cells.h"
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

// Labelled as weapons-dat labels a weapon: its row and its name as typed. A
// tab, which the cell shows as no more than a gap, is named.
bool Holds(HWND window, int row, int id, const NumberField& field) {
    const CellText text(window, id);
    int value;
    if (ReadGridNumber(text.text(), field, value)) return true;
    const CellText name(window, RowCellId(row, kNameColumn));
    const char* shown = TextOrNone(text);
    char message[kWsprintfMax + 1];
    wsprintfA(message, std::strchr(shown, '\t') ? TEXT_VALUE_HOLDS_TAB : TEXT_VALUE_NOT_HELD, row, TextOrNone(name),
              field.name, shown, field.min, field.max);
    Refuse(window, id, message);
    return false;
}

// A name left as Open filled it is the file's, whatever its bytes. Any
// other must be in the code page, and is as long as its bytes there: what
// the file counts.
bool NameHolds(HWND window, int row) {
    if (NameUntouched(window, row)) return true;
    const int id = RowCellId(row, kNameColumn);
    const WideCellText typed(window, id);
    char message[kWsprintfMax + 1];
    if (const unsigned outside = typed.text() ? FirstOutsideCodePage(typed.text()) : 0) {
        wsprintfA(message, TEXT_NAME_NOT_IN_CODE_PAGE, row, outside);
        Refuse(window, id, message);
        return false;
    }
    const CellText name(window, id);
    const int length = static_cast<int>(std::strlen(TextOrNone(name)));
    if (typed.text() && name.text() && length <= kNameSize) return true;
    wsprintfA(message, TEXT_NAME_NOT_HELD, row, TextOrNone(name), length, kNameSize);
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
