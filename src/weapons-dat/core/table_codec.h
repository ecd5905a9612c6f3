// The Table and the editor's codec: the only code of the tool that touches
// the program-wide table arrays, which the codec reads and writes.
#pragma once

#include <string>

#include "table.h"

// The table of an image that passed IsValidWeaponsImage, as the editor opens
// it.
Table DecodedTable(const unsigned char* image);

// The Weapons.dat the editor saves for `table`: its values narrowed to their
// fields as the codec narrows them.
std::string EncodedTable(const Table& table);

// The program-wide arrays as a Table, and back.
Table CurrentTable();
void StoreTable(const Table& table);
