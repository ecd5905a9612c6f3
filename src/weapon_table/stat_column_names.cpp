// Apart from the table itself, so that only the programs that name columns
// link the names.
#include "weapon_table.h"

const char* const stat_column_names[kStatCount] = {
    "range", "unkn0", "ammo", "damage", "unkn1", "unkn2", "overheat", "recover",
};
