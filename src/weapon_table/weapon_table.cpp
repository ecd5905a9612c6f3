#include "weapon_table.h"

int val_id[kWeaponCount];
char val_name[kWeaponCount][kNameSize];
int val_range[kWeaponCount];
int val_unkn0[kWeaponCount];
int val_ammo[kWeaponCount];
int val_damage[kWeaponCount];
int val_unkn1[kWeaponCount];
int val_unkn2[kWeaponCount];
int val_overheat[kWeaponCount];
int val_recover[kWeaponCount];
int val_val[kWeaponCount * kByteCount];

int* const stat_columns[kStatCount] = {
    val_range, val_unkn0, val_ammo, val_damage, val_unkn1, val_unkn2, val_overheat, val_recover,
};
