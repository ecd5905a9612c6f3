// Weapons.dat: a 4-byte header and one 51-byte record per weapon,
// little-endian, and the conversions between such an image and the table.
#pragma once

#include <climits>
#include <cstddef>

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

// Fills image[0..kImageSize) from the whole table. Values are narrowed here
// and only here.
void EncodeWeapons(unsigned char* image);

// True when the image is long enough to decode and its header names 26
// weapons. Never reads past image[length - 1].
bool IsValidWeaponsImage(const unsigned char* image, std::size_t length);

// Overwrites every table element from the first kImageSize bytes of an image
// that passed IsValidWeaponsImage.
void DecodeWeapons(const unsigned char* image);
