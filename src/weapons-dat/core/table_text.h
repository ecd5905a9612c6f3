// Some of the table's rows and columns as a person reads them on a terminal:
// a header of the column names, then a line a weapon, each column as wide as
// its widest cell, numbers to the right and texts to the left.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cells.h"
#include "table.h"
#include "text_coding.h"

// `rows` and `columns` (indexes of Columns()), each cell as dump writes it
// but unquoted and as Printable shows it (a name's tab or ESC as \x09 or
// \x1B), widths in the columns of a UTF-8 terminal; LF line ends.
std::string AlignedRows(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns,
                        NameCoding coding);

// The same of `columns`, each of its own table and under its header.
std::string AlignedRows(const std::vector<int>& rows, const std::vector<ShownColumn>& columns, NameCoding coding);
