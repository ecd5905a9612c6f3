// How both programs take a cell's text into the table: the editor's Save
// from its grid, weapons-dat from a CSV, a change set or JSON. Texts come as
// bytes and a length, and nothing here allocates, so that the editor reads
// them without a C++ library.
#pragma once

#include <cstddef>

#include "weapon_table.h"

enum class NumberRead { kTaken, kEmpty, kRefused };

// A number cell: an optional + or -, then decimal digits, with spaces and
// tabs around. kTaken when its value is in min..max, stored in `value`;
// kEmpty for nothing but spaces and tabs; kRefused for anything else, an
// out-of-range value too. `value` is set only when taken.
NumberRead ReadNumberCell(const char* text, std::size_t length, int min, int max, int& value);

enum class NameRead { kTaken, kTooLong, kHoldsNul };

// Puts `length` bytes (at most kNameSize) and a NUL over `stored`, as the
// editor saves a name: the bytes past the NUL stay, and kNameSize bytes take
// all.
void PutNameBytes(char (&stored)[kNameSize], const char* bytes, std::size_t length);

// A name cell's bytes, in the names' code page. kTaken puts them over
// `stored`, with a NUL when fewer than kNameSize; the bytes past that NUL
// stay. kTooLong for more than kNameSize bytes, kHoldsNul for a NUL among
// them; `stored` is then untouched.
NameRead ReadNameCell(const char* bytes, std::size_t length, char (&stored)[kNameSize]);
