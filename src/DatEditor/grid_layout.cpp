#include "grid_layout.h"

const RowColumn kRowColumnLayout[kRowColumns] = {
    {5, 30, "ID", val_id},
    {40, 130, "Name", nullptr},
    {175, 50, "Rng", val_range},
    {230, 40, "Dmg", val_unkn0},
    {275, 40, "Amo", val_ammo},
    {320, 40, "", val_damage},
    {365, 40, "", val_unkn1},
    {410, 40, "", val_unkn2},
    {455, 40, "Ovht", val_overheat},
    {500, 40, "Cool", val_recover},
};

namespace {

constexpr DWORD kHeaderStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED;
constexpr DWORD kCellStyle = WS_CHILD | WS_VISIBLE;

void CreateCell(HWND window, const char* text, DWORD style, int id, int x, int y, int width) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    CreateWindowExA(WS_EX_CLIENTEDGE, "edit", text, style, x, y, width, kCellHeight, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

}  // namespace

void CreateGrid(HWND window) {
    for (const RowColumn& column : kRowColumnLayout)
        CreateCell(window, column.caption, kHeaderStyle, kHeaderCellId, column.x, kHeaderY, column.width);
    for (int group = 0; group < kByteGroups; ++group)
        CreateCell(window, "", kHeaderStyle, kHeaderCellId, ByteX(kBytesPerGroup * group), kHeaderY, kByteGroupWidth);

    for (int row = 0; row < kWeaponCount; ++row)
        for (int col = 0; col < kRowColumns; ++col) {
            const RowColumn& column = kRowColumnLayout[col];
            CreateCell(window, "", kCellStyle, RowCellId(row, col), column.x, RowY(row), column.width);
        }
    for (int row = 0; row < kWeaponCount; ++row)
        for (int j = 0; j < kByteCount; ++j)
            CreateCell(window, "", kCellStyle, ByteCellId(row, j), ByteX(j), RowY(row), kByteWidth);
}
