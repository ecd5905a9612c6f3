// The editor's codec on a Table, with the image in a string.
#pragma once

#include <string>

#include "table.h"

// The table of an image that passed IsValidWeaponsImage, as the editor opens
// it.
Table DecodedTable(const unsigned char* image);

// The Weapons.dat the editor saves for `table`: its values narrowed to their
// fields as the codec narrows them.
std::string EncodedTable(const Table& table);
