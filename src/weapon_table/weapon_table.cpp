/*
 * Holds the one definition of the_table, zero at start as a global.
 */
#include "weapon_table.h"

WeaponTable the_table;
