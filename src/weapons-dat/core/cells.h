// One cell of the table's CSV, both ways: a weapon's value as dump writes it,
// and a cell's text read as load reads it; and values as messages show them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table.h"
#include "text_coding.h"

// 16 bytes as two hex digits each, a space between bytes: name_bytes's cell.
std::string HexBytes(const char (&bytes)[kNameSize]);

// A stored name's text: its bytes up to the first NUL, all 16 if none, in
// the CSV's coding.
std::string NameText(const char (&name)[kNameSize], NameCoding coding);

// Weapon row's cell in `column`, as dump writes it but unquoted.
std::string CsvCellText(const Column& column, const Table& table, int row, NameCoding coding);

// A column of a listing: Columns()[column]'s cells of `table`, under
// `header`: the column's name, or for another table's, such as
// vanilla.damage, its name after that table's.
struct ShownColumn {
    std::size_t column;
    const Table* table;
    std::string header;
};

// `columns` (indexes of Columns()) of `table`, each under its name.
std::vector<ShownColumn> ShownColumns(const Table& table, const std::vector<std::size_t>& columns);

// Reads one cell as load does: a number column's (row's too) into
// `value.number`, a name's text (in `coding`) or name_bytes's bytes into
// `value.name` (the text then zeros). Returns what is wrong, or "".
std::string ReadCell(const Column& column, std::string_view text, NameCoding coding, Value& value);

// A weapon's stored name from its two cells, as load takes them: the text
// of `text` (name's) and a NUL put over `stored` (name_bytes's), which gives
// only the tail, into `name`. When stored's own text is another name, returns
// what to say of it: `name "Épée" taken; name_bytes' own text "Gun D21" was
// not used`; else "".
std::string JoinedName(const Value& text, const Value& stored, NameCoding coding, char (&name)[kNameSize]);

// A field's value for messages: a number as it is, a plain name quoted as
// dump writes it, any other name as its 16 bytes in hex.
std::string ValueText(const Column& field, const Value& value);

// `row 3 "Gun D21"`: the row and its name in `table`, for messages.
std::string WeaponLabel(const Table& table, int row, NameCoding coding = NameCoding::kWindows1252);
