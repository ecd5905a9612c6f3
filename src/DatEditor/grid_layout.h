// Where every grid cell stands, and which table column it shows. The grid
// is built, filled and read by walking this one description.
#pragma once

#include "ids.h"
#include "platform.h"

constexpr int kCellHeight = 20;
constexpr int kHeaderY = 5;
constexpr int kFirstRowY = 30;
constexpr int kRowPitch = 25;

constexpr int RowY(int row) { return kFirstRowY + kRowPitch * row; }

// One column of a row block. `values` is the table column it shows, or null
// for the name column, which is text.
struct RowColumn {
    int x;
    int width;
    const char* caption;
    int* values;
};

extern const RowColumn kRowColumnLayout[kRowColumns];

// A number cell's field: weapons-dat's name for its column and the values
// the file holds there.
struct NumberField {
    const char* name;
    int min;
    int max;
};
// Row column `col`'s field, for every column but the name's.
NumberField RowField(int col);
NumberField ByteField(int j);

// Byte cells come in groups of three with a gap between groups; each group
// stands under one blank header cell as wide as the group.
constexpr int kFirstByteX = 545;
constexpr int kByteWidth = 30;
constexpr int kBytesPerGroup = 3;
constexpr int kByteGroupGap = 5;
constexpr int kByteGroups = kByteCount / kBytesPerGroup;
static_assert(kByteGroups * kBytesPerGroup == kByteCount, "byte groups are whole");

constexpr int ByteX(int j) { return kFirstByteX + kByteWidth * j + kByteGroupGap * (j / kBytesPerGroup); }
constexpr int kByteGroupWidth = kBytesPerGroup * kByteWidth;

// Every cell's font: small enough that the widest value of its column (-128,
// 65535, 255) shows whole in the cell's width, beside margins of kCellMargin
// px. Created once, with the main window.
constexpr char kCellFontFace[] = "Tahoma";
constexpr int kCellFontHeight = -10;  // pixels, as the character height (no internal leading)
constexpr int kCellMargin = 1;
HFONT CreateCellFont();

// Creates the header strip, the row cells and then the byte cells, each in
// `font`; false as soon as one can't be created.
bool CreateGrid(HWND window, HFONT font);
