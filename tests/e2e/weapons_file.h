// Weapons.dat images and the grid text they should produce, worked out here
// on their own rather than with the editor's codec, so that the two can't
// share a mistake.
#pragma once

#include <string>
#include <vector>

using Image = std::vector<unsigned char>;

namespace dat {
constexpr int kWeapons = 26;
constexpr int kHeaderSize = 4;
constexpr int kRecordSize = 51;
constexpr int kImageSize = kHeaderSize + kWeapons * kRecordSize;  // 1330
constexpr int kIdAt = 0;                                          // in a record: int32
constexpr int kNameAt = 4;                                        // 16 bytes
constexpr int kNameSize = 16;
constexpr int kStatAt = 20;  // 8 x uint16
constexpr int kStats = 8;
constexpr int kBytesAt = 36;  // 15 x uint8
constexpr int kBytes = 15;

constexpr int Record(int row) { return kHeaderSize + kRecordSize * row; }
constexpr int IdAt(int row) { return Record(row) + kIdAt; }
constexpr int NameAt(int row) { return Record(row) + kNameAt; }
constexpr int StatAt(int row, int k) { return Record(row) + kStatAt + 2 * k; }
constexpr int ByteAt(int row, int j) { return Record(row) + kBytesAt + j; }
}  // namespace dat

// Control ids of the editor's grid.
namespace grid {
constexpr int kColumns = 10;  // ID, name, 8 stats
constexpr int kNameColumn = 1;
constexpr int kFirstStatColumn = 2;
constexpr int kFirstRowCell = 2001;
constexpr int kFirstByteCell = kFirstRowCell + dat::kWeapons * kColumns;     // 2261
constexpr int kLastCell = kFirstByteCell + dat::kWeapons * dat::kBytes - 1;  // 2650

constexpr int RowCell(int row, int column) { return kFirstRowCell + kColumns * row + column; }
constexpr int IdCell(int row) { return RowCell(row, 0); }
constexpr int NameCell(int row) { return RowCell(row, kNameColumn); }
constexpr int StatCell(int row, int k) { return RowCell(row, kFirstStatColumn + k); }
constexpr int ByteCell(int row, int j) { return kFirstByteCell + dat::kBytes * row + j; }
}  // namespace grid

// A valid image in which every field differs and the awkward cases occur:
// junk after name terminators, a 16-byte name, negative IDs, an ID whose
// upper bytes don't follow its sign, stats of 0 and 65535, and header bytes 1
// and 3 that aren't 0.
Image SampleImage();

// The text the grid should show for cell `id` after `image` is opened.
std::string CellTextFor(const Image& image, int id);

// What saving a grid loaded from `image`, untouched, writes: the header's
// spare bytes cleared and ID bytes made to follow the sign of their low
// byte; names, 16-byte ones too, as they were.
Image Normalized(const Image& image);

void WriteImage(const std::wstring& path, const Image& image);
Image ReadImage(const std::wstring& path);
bool FileExists(const std::wstring& path);

// "offset 41 is 0x00, expected 0xFF; offset ..." or empty when equal.
std::string DescribeDifference(const Image& actual, const Image& expected);
