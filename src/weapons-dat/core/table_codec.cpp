#include "table_codec.h"

#include <cstring>

#include "weapons_dat.h"

namespace {

// The codec works on the program-wide arrays; they are put back as they were,
// so that no conversion leaves a table behind in them.
class ArraysKept {
public:
    ArraysKept() : kept_(CurrentTable()) {}
    ~ArraysKept() { StoreTable(kept_); }

private:
    const Table kept_;
};

}  // namespace

Table DecodedTable(const unsigned char* image) {
    ArraysKept kept;
    DecodeWeapons(image);
    return CurrentTable();
}

std::string EncodedTable(const Table& table) {
    ArraysKept kept;
    StoreTable(table);
    std::string image(kImageSize, '\0');
    EncodeWeapons(reinterpret_cast<unsigned char*>(image.data()));
    return image;
}

Table CurrentTable() {
    Table table;
    for (int row = 0; row < kWeaponCount; ++row) {
        Weapon& weapon = table.weapons[row];
        weapon.id = val_id[row];
        std::memcpy(weapon.name, val_name[row], kNameSize);
        for (int k = 0; k < kStatCount; ++k) weapon.stats[k] = stat_columns[k][row];
        for (int j = 0; j < kByteCount; ++j) weapon.bytes[j] = WeaponByte(row, j);
    }
    return table;
}

void StoreTable(const Table& table) {
    for (int row = 0; row < kWeaponCount; ++row) {
        const Weapon& weapon = table.weapons[row];
        val_id[row] = weapon.id;
        std::memcpy(val_name[row], weapon.name, kNameSize);
        for (int k = 0; k < kStatCount; ++k) stat_columns[k][row] = weapon.stats[k];
        for (int j = 0; j < kByteCount; ++j) WeaponByte(row, j) = weapon.bytes[j];
    }
}
