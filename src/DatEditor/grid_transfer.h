// The two copies between the grid and the weapon table, and the reading of
// one cell that Save's check shares.
#pragma once

#include "grid_layout.h"
#include "platform.h"

// Table to grid: every cell, numbers signed, a name up to its NUL, each
// name's text and bytes remembered (name_cells.h).
void FillGrid(HWND window);

// A cell's whole text, for as long as this lives: in the code page (char)
// or as the cell holds it (wchar_t); null when there was no memory for it.
// In C's memory, as the exe links no C++ library.
template <typename Char>
class CellTextOf {
public:
    CellTextOf(HWND window, int id);
    ~CellTextOf();
    CellTextOf(const CellTextOf&) = delete;
    CellTextOf& operator=(const CellTextOf&) = delete;
    const Char* text() const { return text_; }

private:
    Char* text_;
};
using CellText = CellTextOf<char>;
using WideCellText = CellTextOf<wchar_t>;

// A number cell's text as Save takes it: as weapons-dat reads a number cell
// (ReadNumberCell), but an empty one, or only spaces and tabs, is 0. False,
// `value` untouched, for anything else, null too.
bool ReadGridNumber(const char* text, const NumberField& field, int& value);

// Grid to table: every element but the name bytes after a terminator. A
// name of 16 bytes goes in with no NUL; one showing the text Open filled it
// with goes in as the bytes it was filled from. Only for a grid that
// CheckGrid passed: a number it would refuse reads as 0, a longer name
// leaves the stored one.
void ReadGrid(HWND window);
