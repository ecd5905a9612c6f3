// Every identifier the editor uses, by kind.
#pragma once

#include "weapon_table.h"

// Menu items, in identifier order (the menus list them in their own order).
constexpr int IDM_OPEN = 9001;
constexpr int IDM_SAVE = 9002;
constexpr int IDM_SEPARATOR = 9003;
constexpr int IDM_EXIT = 9004;
constexpr int IDM_ABOUT = 9005;
constexpr int IDM_ABBREVIATIONS = 9006;
constexpr int kFirstMenuId = IDM_OPEN;

// Grid cells. Header cells share identifier 0 and are never looked up.
constexpr int kHeaderCellId = 0;

// A row block: the ID, the name, then the stat block.
constexpr int kIdColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kFirstStatColumn = 2;
constexpr int kRowColumns = kFirstStatColumn + kStatCount;

constexpr int kFirstRowCellId = 2001;
constexpr int RowCellId(int row, int column) { return kFirstRowCellId + kRowColumns * row + column; }

// Byte cells follow the last row block.
constexpr int kFirstByteCellId = RowCellId(kWeaponCount, 0);
constexpr int ByteCellId(int row, int j) { return kFirstByteCellId + kByteCount * row + j; }
constexpr int kLastCellId = ByteCellId(kWeaponCount - 1, kByteCount - 1);

static_assert(kHeaderCellId < kFirstRowCellId, "header cells are not grid cells");
static_assert(kLastCellId < kFirstMenuId, "cell identifiers must not reach the menu's");
