// Apart from the table itself, so that only the programs that name columns
// link the names.
#include "weapon_table.h"

const char* const id_column_name = "id";

const char* const stat_column_names[kStatCount] = {
    "range", "unkn0", "ammo", "damage", "unkn1", "unkn2", "overheat", "recover",
};

const char* const stat_column_captions[kStatCount] = {"Rng", "Dmg", "Amo", "", "", "", "Ovht", "Cool"};

const char* const byte_column_names[kByteCount] = {
    "val0", "val1", "val2",  "val3",  "val4",  "val5",  "val6",  "val7",
    "val8", "val9", "val10", "val11", "val12", "val13", "val14",
};
