// Weapons.dat: a 4-byte header and one 51-byte record per weapon,
// little-endian, and the conversions between such an image and the table.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "weapon_table.h"

// Header bytes; 1 and 3 are written as 0 and never looked at.
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kHeaderTagAt = 0;
constexpr std::size_t kHeaderCountAt = 2;
constexpr unsigned char kHeaderTag = 4;

// A record's fields, at offsets from the record's start.
constexpr std::size_t kIdAt = 0;
constexpr std::size_t kIdSize = 4;
constexpr std::size_t kNameAt = kIdAt + kIdSize;
constexpr std::size_t kStatAt = kNameAt + kNameSize;
constexpr std::size_t kStatSize = 2;
constexpr std::size_t kBytesAt = kStatAt + kStatCount * kStatSize;
constexpr std::size_t kRecordSize = kBytesAt + kByteCount;

constexpr std::size_t kImageSize = kHeaderSize + kWeaponCount * kRecordSize;

static_assert(kRecordSize == 51 && kImageSize == 1330, "the file's layout is fixed");

// The values each number field holds: the ID's low byte, signed, as the
// bytes above it follow its sign; a stat's two bytes; a byte.
constexpr int kIdMin = SCHAR_MIN;
constexpr int kIdMax = SCHAR_MAX;
constexpr int kStatMax = (1 << (CHAR_BIT * kStatSize)) - 1;
constexpr int kByteMax = UCHAR_MAX;

constexpr std::size_t RecordAt(int row) { return kHeaderSize + kRecordSize * row; }

// Fills image[0..kImageSize) from the whole of `table`. Values are narrowed
// here and only here.
void EncodeWeapons(const WeaponTable& table, unsigned char* image);

// A header byte that isn't as written: where, what it holds, what it must.
struct HeaderFault {
    std::size_t at;
    int found;
    int expected;
};
constexpr int kCheckedHeaderBytes = 2;  // the tag and the count

// What keeps `length` bytes from being a Weapons.dat; nothing when they are
// one. `image` holds the first of them, as many as an image has or all if
// fewer; a header byte past them isn't looked at.
struct ImageFaults {
    bool too_short;  // fewer than kImageSize bytes
    int header_faults;
    HeaderFault header[kCheckedHeaderBytes];  // in the header's order
};
ImageFaults WeaponsImageFaults(const unsigned char* image, std::uint64_t length);

// True when the image is long enough to decode and its header names 26
// weapons. Never reads past image[length - 1].
bool IsValidWeaponsImage(const unsigned char* image, std::size_t length);

// Overwrites every element of `table` from the first kImageSize bytes of an
// image that passed IsValidWeaponsImage.
void DecodeWeapons(const unsigned char* image, WeaponTable& table);
