// The weapon table as CSV: a header line, then one line per weapon with a
// column for every table column and one for the name's 16 stored bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "weapon_table.h"

enum class ColumnKind { kId, kName, kStat, kByte, kNameBytes };

struct Column {
    std::string name;
    ColumnKind kind;
    int index;  // which stat or byte value; 0 for the others
};

// The columns in file order: id, name, the stats in the table's order, the
// byte values val0..val14, name_bytes.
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

// A stored name's text: its bytes up to the first NUL, all 16 if none.
std::string NameText(const char (&name)[kNameSize]);

// Weapon row's cell in `column`, as dump writes it but unquoted.
std::string CellText(const Column& column, int row);

// Reads one cell as load does: a number column's value into `number`, a
// name's text or name_bytes's bytes into `bytes` (the text then zeros).
// Returns what is wrong, or "".
std::string ReadCell(const Column& column, std::string_view text, int& number, char (&bytes)[kNameSize]);

// `text` in double quotes, with '"', '\' and bytes outside printable ASCII
// escaped, for messages.
std::string Quoted(std::string_view text);

// The CSV's first line: the column names, without its line end.
std::string CsvHeaderLine();

// The whole table as CSV, LF line ends.
std::string DumpTableCsv();

// Fills the table from CSV `text` read from `file`. Returns every problem as
// "FILE:LINE: column NAME: what is wrong" (or without the column when it is
// the line's or the file's); when there are any, the table is left partly
// overwritten.
std::vector<std::string> LoadTableCsv(std::string_view text, const std::string& file);
