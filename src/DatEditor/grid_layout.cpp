/*
 * Builds the main window's grid of edit cells from kRowColumnLayout and the byte-group constants,
 * and gives each number column its field's name and range. CreateGrid makes the header strip
 * first, then every row block, then every byte cell, each with the identifier RowCellId or
 * ByteCellId gives it. FillGrid, ReadGrid and CheckGrid later look cells up by those same
 * identifiers.
 */
#include "grid_layout.h"

#include "weapons_dat.h"

// Indexed by column: entry 1 is the name, with no values. Each stat entry col takes stat caption
// col - kFirstStatColumn, which is the index RowField uses for its name.
const RowColumn kRowColumnLayout[kRowColumns] = {
    {5, 30, "ID", val_id},
    {40, 130, "Name", nullptr},
    {175, 50, stat_column_captions[0], val_range},
    {230, 40, stat_column_captions[1], val_unkn0},
    {275, 40, stat_column_captions[2], val_ammo},
    {320, 40, stat_column_captions[3], val_damage},
    {365, 40, stat_column_captions[4], val_unkn1},
    {410, 40, stat_column_captions[5], val_unkn2},
    {455, 40, stat_column_captions[6], val_overheat},
    {500, 40, stat_column_captions[7], val_recover},
};

// Stat column col takes stat name col - kFirstStatColumn, so column 2 gets stat_column_names[0]
// with range 0 to kStatMax. The name column must not be passed, as it would index stat name -1.
NumberField RowField(int col) {
    if (col == kIdColumn) return {id_column_name, kIdMin, kIdMax};
    return {stat_column_names[col - kFirstStatColumn], 0, kStatMax};
}

NumberField ByteField(int j) { return {byte_column_names[j], 0, kByteMax}; }

namespace {

constexpr DWORD kHeaderStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED;
// Text wider than the cell scrolls rather than being refused a keystroke.
constexpr DWORD kCellStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

// The margins after the font, as setting a font resets them.
bool CreateCell(HWND window, HFONT font, const char* text, DWORD style, int id, int x, int y, int width) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    HWND cell = CreateWindowExA(WS_EX_CLIENTEDGE, "edit", text, style, x, y, width, kCellHeight, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!cell) return false;
    SendMessageA(cell, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(cell, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(kCellMargin, kCellMargin));
    return true;
}

}  // namespace

HFONT CreateCellFont() {
    return CreateFontA(kCellFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kCellFontFace);
}

bool CreateGrid(HWND window, HFONT font) {
    for (const RowColumn& column : kRowColumnLayout)
        if (!CreateCell(window, font, column.caption, kHeaderStyle, kHeaderCellId, column.x, kHeaderY, column.width))
            return false;
    // One blank header per group, starting at the group's first byte: group 1 starts at ByteX(3) =
    // 545 + 30 * 3 + 5 = 640, and is kByteGroupWidth = 90 wide.
    for (int group = 0; group < kByteGroups; ++group)
        if (!CreateCell(window, font, "", kHeaderStyle, kHeaderCellId, ByteX(kBytesPerGroup * group), kHeaderY,
                        kByteGroupWidth))
            return false;

    for (int row = 0; row < kWeaponCount; ++row)
        for (int col = 0; col < kRowColumns; ++col) {
            const RowColumn& column = kRowColumnLayout[col];
            if (!CreateCell(window, font, "", kCellStyle, RowCellId(row, col), column.x, RowY(row), column.width))
                return false;
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j)
            if (!CreateCell(window, font, "", kCellStyle, ByteCellId(row, j), ByteX(j), RowY(row), kByteWidth))
                return false;
    return true;
}
