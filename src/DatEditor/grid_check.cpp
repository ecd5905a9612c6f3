#include "grid_check.h"

#include <cstdio>
#include <string>

#include "cell_focus.h"
#include "file_texts.h"  // the caption the file routine's errors have
#include "grid_transfer.h"
#include "texts.h"

namespace {

// Labelled as weapons-dat labels a weapon: its row and its name as typed.
void Refuse(HWND window, int row, int id, const NumberField& field, const std::string& text) {
    const std::string name = CellText(window, RowCellId(row, kNameColumn));
    auto format = [&](char* out, std::size_t size) {
        return std::snprintf(out, size, TEXT_VALUE_NOT_HELD, row, name.c_str(), field.name, text.c_str(), field.min,
                             field.max);
    };
    std::string message(static_cast<std::size_t>(format(nullptr, 0)), '\0');
    format(message.data(), message.size() + 1);
    MessageBoxA(window, message.c_str(), TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
    FocusCell(window, id);
}

bool Holds(HWND window, int row, int id, const NumberField& field) {
    const std::string text = CellText(window, id);
    int value;
    if (ReadNumber(text, field, value)) return true;
    Refuse(window, row, id, field, text);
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
