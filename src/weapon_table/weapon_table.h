// The editor's one document: the 26 weapons of a Weapons.dat, column by
// column. Plain program-wide data, zero at start; only the codec and the
// grid transfer write it.
#pragma once

constexpr int kWeaponCount = 26;
constexpr int kNameSize = 16;   // bytes, NUL-terminated when shorter
constexpr int kStatCount = 8;   // columns of the stat block
constexpr int kByteCount = 15;  // one-byte values per weapon

static_assert(sizeof(int) == 4, "table elements are signed 32-bit");

extern int val_id[kWeaponCount];
extern char val_name[kWeaponCount][kNameSize];
extern int val_range[kWeaponCount];
extern int val_unkn0[kWeaponCount];
extern int val_ammo[kWeaponCount];
extern int val_damage[kWeaponCount];
extern int val_unkn1[kWeaponCount];
extern int val_unkn2[kWeaponCount];
extern int val_overheat[kWeaponCount];
extern int val_recover[kWeaponCount];
extern int val_val[kWeaponCount * kByteCount];  // element 15*row + byte

// The stat block in its one order, val_range first and val_recover last.
// The file record and the grid row both walk it.
extern int* const stat_columns[kStatCount];
// The names CSV files and messages give the number columns: the ID's, the
// stats' in the same order (each array's own name without "val_"), and
// byte j's ("val0".."val14").
extern const char* const id_column_name;
extern const char* const stat_column_names[kStatCount];
extern const char* const byte_column_names[kByteCount];
// The editor's captions over the stats, in the same order; "" where the grid
// has none. Not the names: "Dmg" stands over unkn0.
extern const char* const stat_column_captions[kStatCount];

// Element j of weapon row's byte values.
inline int& WeaponByte(int row, int j) { return val_val[kByteCount * row + j]; }
