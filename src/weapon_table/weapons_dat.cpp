#include "weapons_dat.h"

#include <cstring>

namespace {

unsigned char LowByte(int v) { return static_cast<unsigned char>(v); }

// The ID keeps only its low byte; the three above it follow the sign of the
// whole value, as stored files have them.
void PutId(unsigned char* at, int v) {
    at[0] = LowByte(v);
    std::memset(at + 1, v < 0 ? 0xFF : 0x00, kIdSize - 1);
}
int GetId(const unsigned char* at) { return static_cast<signed char>(at[0]); }

// The pair is (v mod 256, v div 256) with truncating div and mod, so a
// negative value keeps its sign in both bytes. v mod 256 and v differ by a
// multiple of 256, so their low bytes are the same.
void PutStat(unsigned char* at, int v) {
    at[0] = LowByte(v);
    at[1] = LowByte(v / 256);
}
int GetStat(const unsigned char* at) { return at[0] + 256 * at[1]; }

void EncodeRecord(int row, unsigned char* record) {
    PutId(record + kIdAt, val_id[row]);
    std::memcpy(record + kNameAt, val_name[row], kNameSize);
    for (int k = 0; k < kStatCount; ++k) PutStat(record + kStatAt + kStatSize * k, stat_columns[k][row]);
    for (int j = 0; j < kByteCount; ++j) record[kBytesAt + j] = LowByte(WeaponByte(row, j));
}

void DecodeRecord(int row, const unsigned char* record) {
    val_id[row] = GetId(record + kIdAt);
    std::memcpy(val_name[row], record + kNameAt, kNameSize);
    for (int k = 0; k < kStatCount; ++k) stat_columns[k][row] = GetStat(record + kStatAt + kStatSize * k);
    for (int j = 0; j < kByteCount; ++j) WeaponByte(row, j) = record[kBytesAt + j];
}

}  // namespace

void EncodeWeapons(unsigned char* image) {
    std::memset(image, 0, kHeaderSize);
    image[kHeaderTagAt] = kHeaderTag;
    image[kHeaderCountAt] = kWeaponCount;
    for (int row = 0; row < kWeaponCount; ++row) EncodeRecord(row, image + RecordAt(row));
}

bool IsValidWeaponsImage(const unsigned char* image, std::size_t length) {
    return length >= kImageSize && image[kHeaderTagAt] == kHeaderTag && image[kHeaderCountAt] == kWeaponCount;
}

void DecodeWeapons(const unsigned char* image) {
    for (int row = 0; row < kWeaponCount; ++row) DecodeRecord(row, image + RecordAt(row));
}
