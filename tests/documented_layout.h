// The layouts the tests check against, written out from the documentation of
// the file and of the editor's window: the Weapons.dat bytes, the grid's
// control identifiers and places, and the menu's identifiers. It includes no
// header of the code under test and takes none of its constants, so that a
// wrong constant there shows up as a failing test rather than agreeing with
// itself. Used by the native tests, the fuzz targets and the Windows-side
// end-to-end driver alike, so it needs nothing but the language.
#pragma once

// Weapons.dat: a 4-byte header, then 26 records of 51 bytes; little-endian.
namespace dat {
constexpr int kHeaderSize = 4;
constexpr int kTagAt = 0;  // header byte 0 must be 4
constexpr int kTag = 4;
constexpr int kCountAt = 2;  // header byte 2 must be 26; bytes 1 and 3 are ignored
constexpr int kWeapons = 26;
constexpr int kRecordSize = 51;
constexpr int kImageSize = kHeaderSize + kWeapons * kRecordSize;  // 1330
static_assert(kImageSize == 1330, "the documented file size");

// Within a record.
constexpr int kIdAt = 0;  // 4 bytes: the low byte, then the sign
constexpr int kIdSize = 4;
constexpr int kNameAt = 4;  // 16 raw bytes
constexpr int kNameSize = 16;
constexpr int kStatAt = 20;  // 8 x uint16: range, unkn0, ammo, damage, unkn1, unkn2, overheat, recover
constexpr int kStats = 8;
constexpr int kBytesAt = 36;  // 15 x uint8
constexpr int kBytes = 15;
static_assert(kBytesAt + kBytes == kRecordSize, "the fields fill the record");

constexpr int Record(int row) { return kHeaderSize + kRecordSize * row; }
constexpr int IdAt(int row) { return Record(row) + kIdAt; }
constexpr int NameAt(int row) { return Record(row) + kNameAt; }
constexpr int StatAt(int row, int k) { return Record(row) + kStatAt + 2 * k; }
constexpr int ByteAt(int row, int j) { return Record(row) + kBytesAt + j; }
}  // namespace dat

// The grid: per weapon a row of ten cells (ID, name, the eight stats in the
// record's order) and fifteen byte cells, under a strip of fifteen headers,
// which all have identifier 0.
namespace grid {
constexpr int kColumns = 10;
constexpr int kNameColumn = 1;
constexpr int kFirstStatColumn = 2;
constexpr int kFirstRowCell = 2001;                                          // 2001 + 10 * row + column
constexpr int kFirstByteCell = kFirstRowCell + dat::kWeapons * kColumns;     // 2261 + 15 * row + byte
constexpr int kLastCell = kFirstByteCell + dat::kWeapons * dat::kBytes - 1;  // 2650
static_assert(kFirstByteCell == 2261 && kLastCell == 2650, "the documented identifiers");
constexpr int kHeaders = 15;
constexpr int kControls = kHeaders + dat::kWeapons * (kColumns + dat::kBytes);  // 665

constexpr int RowCell(int row, int column) { return kFirstRowCell + kColumns * row + column; }
constexpr int IdCell(int row) { return RowCell(row, 0); }
constexpr int NameCell(int row) { return RowCell(row, kNameColumn); }
constexpr int StatCell(int row, int k) { return RowCell(row, kFirstStatColumn + k); }
constexpr int ByteCell(int row, int j) { return kFirstByteCell + dat::kBytes * row + j; }

// Places in the main window's client area; every cell is 20 high.
constexpr int kCellHeight = 20;
constexpr int kHeaderY = 5;
constexpr int RowY(int row) { return 30 + 25 * row; }
struct Header {
    int x, width;
    const char* caption;
};
// The ten row columns' headers (each as wide as its column), then one over
// each group of three byte cells.
constexpr Header kHeaderStrip[kHeaders] = {
    {5, 30, "ID"}, {40, 130, "Name"}, {175, 50, "Rng"}, {230, 40, "Dmg"},  {275, 40, "Amo"},
    {320, 40, ""}, {365, 40, ""},     {410, 40, ""},    {455, 40, "Ovht"}, {500, 40, "Cool"},
    {545, 90, ""}, {640, 90, ""},     {735, 90, ""},    {830, 90, ""},     {925, 90, ""},
};
constexpr int kByteX[dat::kBytes] = {545, 575, 605, 640, 670, 700, 735, 765, 795, 830, 860, 890, 925, 955, 985};
constexpr int kByteWidth = 30;
}  // namespace grid

// The menu's command identifiers; 9003 is the separator's.
namespace menu {
constexpr int kOpen = 9001;
constexpr int kSave = 9002;
constexpr int kSeparator = 9003;
constexpr int kExit = 9004;
constexpr int kAbout = 9005;
constexpr int kAbbreviations = 9006;
}  // namespace menu
