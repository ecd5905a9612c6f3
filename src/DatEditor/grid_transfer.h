// The two copies between the grid and the weapon table, and the reading of
// one cell that Save's check shares.
#pragma once

#include "grid_layout.h"
#include "platform.h"

// Table to grid: every cell, numbers signed, a name up to its NUL.
void FillGrid(HWND window);

// A cell's whole text, for as long as this lives; null when there was no
// memory for it. In C's memory, as the exe links no C++ library.
class CellText {
public:
    CellText(HWND window, int id);
    ~CellText();
    CellText(const CellText&) = delete;
    CellText& operator=(const CellText&) = delete;
    const char* text() const { return text_; }

private:
    char* text_;
};

// A number cell's text as Save takes it: as weapons-dat reads a number cell
// (ReadNumberCell), but an empty one, or only spaces and tabs, is 0. False,
// `value` untouched, for anything else, null too.
bool ReadGridNumber(const char* text, const NumberField& field, int& value);

// Grid to table: every element but the name bytes after a terminator. A
// name of 16 characters goes in with no NUL. Only for a grid that CheckGrid
// passed: a number it would refuse reads as 0, a longer name leaves the
// stored one.
void ReadGrid(HWND window);
