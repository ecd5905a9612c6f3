// The 26 weapons of a Weapons.dat, column by column. A WeaponTable is a plain
// value: the editor's document is one program-wide instance of it, and the
// command-line tool holds as many as it compares.
#pragma once

constexpr int kWeaponCount = 26;
constexpr int kNameSize = 16;   // bytes, NUL-terminated when shorter
constexpr int kStatCount = 8;   // columns of the stat block
constexpr int kByteCount = 15;  // one-byte values per weapon

static_assert(sizeof(int) == 4, "table elements are signed 32-bit");

struct WeaponTable {
    int id[kWeaponCount];
    char name[kWeaponCount][kNameSize];
    // The stat block in its one order, range first and recover last; the
    // file record and the grid row both walk it.
    int stats[kStatCount][kWeaponCount];
    int val[kWeaponCount * kByteCount];  // element 15*row + byte
};

// The editor's document, zero at start; only the codec and the grid transfer
// write it. Its columns go by their own names.
extern WeaponTable the_table;
inline constexpr int (&val_id)[kWeaponCount] = the_table.id;
inline constexpr char (&val_name)[kWeaponCount][kNameSize] = the_table.name;
inline constexpr int (&val_range)[kWeaponCount] = the_table.stats[0];
inline constexpr int (&val_unkn0)[kWeaponCount] = the_table.stats[1];
inline constexpr int (&val_ammo)[kWeaponCount] = the_table.stats[2];
inline constexpr int (&val_damage)[kWeaponCount] = the_table.stats[3];
inline constexpr int (&val_unkn1)[kWeaponCount] = the_table.stats[4];
inline constexpr int (&val_unkn2)[kWeaponCount] = the_table.stats[5];
inline constexpr int (&val_overheat)[kWeaponCount] = the_table.stats[6];
inline constexpr int (&val_recover)[kWeaponCount] = the_table.stats[7];
inline constexpr int (&val_val)[kWeaponCount * kByteCount] = the_table.val;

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
inline int& WeaponByte(WeaponTable& table, int row, int j) { return table.val[kByteCount * row + j]; }
inline const int& WeaponByte(const WeaponTable& table, int row, int j) { return table.val[kByteCount * row + j]; }
