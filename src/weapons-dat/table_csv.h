// The weapon table as CSV: a header line, then one line per weapon with its
// row, a column for every table column and one for the name's 16 stored
// bytes. Reading matches the header by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "weapon_table.h"

// How a name's bytes stand in the CSV: as Windows-1252 characters in UTF-8,
// or (--raw-names, as 1.0.0 did) as the bytes themselves.
enum class NameCoding { kWindows1252, kRaw };

enum class ColumnKind { kRow, kId, kName, kStat, kByte, kNameBytes };

struct Column {
    std::string name;
    ColumnKind kind;
    int index;  // which stat or byte value; 0 for the others
};

// The columns in file order: row (the weapon's slot in the file, the key a
// line is placed by, not a value of the table), id, name, the stats in the
// table's order, the byte values val0..val14, name_bytes. Their one list.
const std::vector<Column>& Columns();

// Smallest and largest value a number column's file field holds.
struct Range {
    int min;
    int max;
};
Range NumberRange(ColumnKind kind);

// The program's table element behind a number column's cell.
int& NumberCell(const Column& column, int row);

// 16 bytes as two hex digits each, a space between bytes: name_bytes's cell.
std::string HexBytes(const char (&bytes)[kNameSize]);

// Whether two names are the same in any case, and the column of Columns()
// called `name` in any case, or -1.
bool SameName(std::string_view a, std::string_view b);
int ColumnNamed(std::string_view name);

// A stored name's text: its bytes up to the first NUL, all 16 if none, in
// the CSV's coding.
std::string NameText(const char (&name)[kNameSize], NameCoding coding);

// Weapon row's cell in `column`, as dump writes it but unquoted.
std::string CellText(const Column& column, int row, NameCoding coding);

// Reads one cell as load does: a number column's value into `number`, a
// name's text (in `coding`) or name_bytes's bytes into `bytes` (the text then
// zeros). Returns what is wrong, or "".
std::string ReadCell(const Column& column, std::string_view text, NameCoding coding, int& number,
                     char (&bytes)[kNameSize]);

// `text` in double quotes for messages: '"' and '\' escaped, and control
// characters and bytes that aren't UTF-8, as \xNN or \uNNNN.
std::string Quoted(std::string_view text);

// The CSV's first line: the column names, without its line end.
std::string CsvHeaderLine();

// The whole table as CSV, LF line ends, without a byte-order mark.
std::string DumpTableCsv(NameCoding coding = NameCoding::kWindows1252);

struct CsvLoad {
    // Each as "FILE:LINE: row N: column NAME: what is wrong", without the
    // parts that don't apply; any of them fails the load.
    std::vector<std::string> problems;
    // What was read in a way worth saying, such as a column ignored.
    std::vector<std::string> notes;
};

// A CSV's `text` as the readers take it: with kWindows1252, a byte-order
// mark dropped and a text that isn't UTF-8 read as Windows-1252 into
// `decoded`, `note` then saying so for line `note_line`.
std::string_view CsvTextInUtf8(std::string_view text, NameCoding coding, std::string& decoded, int& note_line,
                               std::string& note);

// Fills the table from CSV `text` read from `file`: the separator is ',', ';'
// or tab, whichever the header line's names are split by; the columns are
// found by name in any order and case; each line goes to the row its row
// column names, or in line order when there is no row column. When there
// are problems the table is left partly overwritten. With kWindows1252 the
// text is UTF-8, or read as Windows-1252 when it isn't (with a note).
CsvLoad LoadTableCsv(std::string_view text, const std::string& file, NameCoding coding = NameCoding::kWindows1252);
