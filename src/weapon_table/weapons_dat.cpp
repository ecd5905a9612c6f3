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

void EncodeRecord(const WeaponTable& table, int row, unsigned char* record) {
    PutId(record + kIdAt, table.id[row]);
    std::memcpy(record + kNameAt, table.name[row], kNameSize);
    for (int k = 0; k < kStatCount; ++k) PutStat(record + kStatAt + kStatSize * k, table.stats[k][row]);
    for (int j = 0; j < kByteCount; ++j) record[kBytesAt + j] = LowByte(WeaponByte(table, row, j));
}

void DecodeRecord(const unsigned char* record, WeaponTable& table, int row) {
    table.id[row] = GetId(record + kIdAt);
    std::memcpy(table.name[row], record + kNameAt, kNameSize);
    for (int k = 0; k < kStatCount; ++k) table.stats[k][row] = GetStat(record + kStatAt + kStatSize * k);
    for (int j = 0; j < kByteCount; ++j) WeaponByte(table, row, j) = record[kBytesAt + j];
}

// The header bytes a load checks, as an encode writes them.
struct HeaderRule {
    std::size_t at;
    unsigned char expected;
};
constexpr HeaderRule kHeaderRules[kCheckedHeaderBytes] = {{kHeaderTagAt, kHeaderTag}, {kHeaderCountAt, kWeaponCount}};

}  // namespace

void EncodeWeapons(const WeaponTable& table, unsigned char* image) {
    std::memset(image, 0, kHeaderSize);
    for (const HeaderRule& rule : kHeaderRules) image[rule.at] = rule.expected;
    for (int row = 0; row < kWeaponCount; ++row) EncodeRecord(table, row, image + RecordAt(row));
}

ImageFaults WeaponsImageFaults(const unsigned char* image, std::uint64_t length) {
    ImageFaults faults = {};
    faults.too_short = length < kImageSize;
    for (const HeaderRule& rule : kHeaderRules)
        if (rule.at < length && image[rule.at] != rule.expected)
            faults.header[faults.header_faults++] = {rule.at, image[rule.at], rule.expected};
    return faults;
}

bool IsValidWeaponsImage(const unsigned char* image, std::size_t length) {
    const ImageFaults faults = WeaponsImageFaults(image, length);
    return !faults.too_short && faults.header_faults == 0;
}

void DecodeWeapons(const unsigned char* image, WeaponTable& table) {
    for (int row = 0; row < kWeaponCount; ++row) DecodeRecord(image + RecordAt(row), table, row);
}
