/*
 * Reads and writes the weapon table as JSON. LoadTableJson reads the text with ReadJson against
 * TableJsonForm and reports a stop or a wrong top-level shape. It then gives each item to
 * LoadWeapon, which checks one weapon object and puts the whole row at once with PutRow. The
 * shared `weapon_of_row` refuses a second weapon for the same row. Dumping builds one ordered
 * object per row, keyed by each shown header, and wraps the array under "weapons".
 */
#include "table_json.h"

#include <set>
#include <vector>

#include "cells.h"
#include "json_values.h"

namespace {

constexpr char kWeaponsKey[] = "weapons";

// Checks every value of the weapon at `at` of `read` and stores the good
// ones in `table`'s row it names; `weapon_of_row` holds which weapon has
// each row.
void LoadWeapon(const JsonRead& read, std::size_t at, NameCoding coding, Table& table, std::vector<int>& weapon_of_row,
                CsvProblems& problems) {
    const JsonValue& weapon = read.items[at];
    const auto add = [&](const std::string& what) { AddForJsonItem(problems, read, TableJsonForm(), at, what); };
    if (weapon.kind != JsonKind::kObject) {
        add("expected an object of the weapon's columns, got " + JsonShown(weapon));
        return;
    }
    // Values go into a local Weapon first and reach the table only once the row is known and free.
    // A weapon with a bad or repeated row therefore changes nothing in the table.
    Weapon got{};
    Value name, stored;
    // Turns false when `name` or `name_bytes` is missing or bad. Then the name isn't joined and
    // `got.name` stays zeroed.
    bool names_read = true;
    int row = -1;
    for (const Column& column : Columns()) {
        const JsonValue* found = JsonMember(weapon, column.name);
        if (!found) {
            add(column.name + ": missing");
            names_read = names_read && column.kind != ColumnKind::kName && column.kind != ColumnKind::kNameBytes;
            continue;
        }
        Value value;
        const std::string problem = ReadJsonCell(column, *found, coding, value);
        if (!problem.empty()) {
            add(column.name + ": " + problem);
            names_read = names_read && column.kind != ColumnKind::kName && column.kind != ColumnKind::kNameBytes;
        } else if (column.kind == ColumnKind::kRow) {
            row = value.number;
        } else if (column.kind == ColumnKind::kName) {
            name = value;
        } else if (column.kind == ColumnKind::kNameBytes) {
            stored = value;
        } else {
            NumberCell(got, column) = value.number;
        }
    }
    // name is the text and name_bytes only the tail, as a CSV's; jq's user
    // renames in name.
    if (names_read) {
        const std::string note = JoinedName(name, stored, coding, got.name);
        if (!note.empty()) NoteForJsonItem(problems, read, TableJsonForm(), at, note);
    }
    // With no good row, the weapon's other problems are still reported, but it isn't placed.
    if (row < 0) return;
    // The first weapon naming a row keeps it. `weapon_of_row` holds that weapon's item index, for
    // this message.
    if (weapon_of_row[row] >= 0) {
        add("row " + std::to_string(row) + " again: " + JsonItemName(read, TableJsonForm(), weapon_of_row[row]) +
            " has it too");
        return;
    }
    weapon_of_row[row] = static_cast<int>(at);
    PutRow(table, row, got);
}

// What stopped the read of `read`: a number too large for a double at a
// weapon's column said as that column refuses any number, else the error.
std::string StoppedBy(const JsonRead& read, NameCoding coding) {
    // The column is consulted only when the stop was inside an item and at a key spelled exactly
    // as a column's name, not merely matched by ColumnNamed. Otherwise the reader's own error
    // stands.
    if (read.stopped_item >= read.items.size() || ColumnNamed(read.stopped_key) < 0 ||
        read.stopped_key != Columns()[ColumnNamed(read.stopped_key)].name)
        return read.error;
    // ReadJsonCell on the member at the stop gives the column's own message for the number instead
    // of the parser's.
    const JsonValue* number = JsonMember(read.items[read.stopped_item], read.stopped_key);
    Value value;
    const std::string where =
        read.shape == JsonShape::kLines ? "" : JsonItemName(read, TableJsonForm(), read.stopped_item) + ": ";
    return where + read.stopped_key + ": " +
           ReadJsonCell(Columns()[ColumnNamed(read.stopped_key)], *number, coding, value);
}

}  // namespace

const JsonForm& TableJsonForm() {
    // Built once, at the first call. The aggregate's members are given by position, and
    // `item_keys` is then filled from Columns().
    static const JsonForm form = [] {
        JsonForm made{
            kWeaponsKey,
            static_cast<std::size_t>(kWeaponCount),
            "weapon",
            "more than " + std::to_string(kWeaponCount) + " weapons: the table has " + std::to_string(kWeaponCount),
            {kWeaponsKey},
            {},
            false};
        for (const Column& column : Columns()) made.item_keys.push_back(column.name);
        return made;
    }();
    return form;
}

bool LooksLikeJson(std::string_view text) {
    text = PastByteOrderMark(text);
    // UTF-16 by its byte-order mark: the code units after it.
    std::size_t step = 1, at = 0;
    // UTF-16 by its mark, checked after the UTF-8 mark is removed. Each code unit is two bytes,
    // and the first non-blank low byte decides. For example, FF FE 20 00 7B 00 skips the space at
    // 2 and finds '{' at 4.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        const bool big_endian = text[0] == '\xFE';
        step = 2;
        at = 2;
        // The loop ends at the first unit whose high byte isn't zero, and the text then doesn't
        // count as JSON.
        for (; at + 1 < text.size() && text[big_endian ? at : at + 1] == '\0'; at += step) {
            const char c = text[big_endian ? at + 1 : at];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '{' || c == '[';
        }
        return false;
    }
    // Otherwise the first byte that isn't a space, tab or line end decides. Empty or blank text is
    // not JSON.
    at = text.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && (text[at] == '{' || text[at] == '[');
}

std::string JsonLines(const std::string& document) {
    const OrderedJson json = OrderedJson::parse(document);
    std::string lines;
    // `json.back()` is the last member, since OrderedJson keeps insertion order. Each element is
    // dumped compact, and invalid UTF-8 is replaced rather than thrown on. parse throws on text
    // that isn't JSON.
    for (const OrderedJson& element : json.back())
        lines += element.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) + '\n';
    return lines;
}

std::string DumpTableJson(const Table& table) { return DumpRowsJson(table, AllRows(), AllColumns()); }

std::string DumpRowsJson(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns) {
    return DumpRowsJson(rows, ShownColumns(table, columns));
}

std::string DumpRowsJson(const std::vector<int>& rows, const std::vector<ShownColumn>& columns) {
    OrderedJson weapons = OrderedJson::array();
    for (int row : rows) {
        OrderedJson weapon = OrderedJson::object();
        for (const ShownColumn& shown : columns) {
            const Column& column = Columns()[shown.column];
            const Table& table = *shown.table;
            Value value;
            // The row cell is the row index itself. `name` and `name_bytes` both come from the one
            // stored name, and JsonCell shapes it by the column's kind.
            if (column.kind == ColumnKind::kRow)
                value.number = row;
            else if (column.kind == ColumnKind::kName || column.kind == ColumnKind::kNameBytes)
                value = NameValue(table.name[row]);
            else
                value.number = NumberCell(table, row, column);
            // OrderedJson keeps the columns in the order `columns` gives them.
            weapon[shown.header] = JsonCell(column, value);
        }
        weapons.push_back(std::move(weapon));
    }
    OrderedJson document = OrderedJson::object();
    document[kWeaponsKey] = std::move(weapons);
    return JsonDocument(document);
}

std::string CheckJson(const std::vector<std::string>& problems) {
    OrderedJson document = OrderedJson::object();
    document["valid"] = problems.empty();
    document["problems"] = problems;
    return JsonDocument(document);
}

CsvLoad LoadTableJson(std::string_view text, const std::string& file, Table& table, NameCoding coding) {
    table = Table();
    CsvProblems problems(file);
    const JsonRead read = ReadJson(text, {&TableJsonForm()});
    // The reader's note is passed on as a note, not as a problem.
    if (!read.note.empty()) problems.NoteForFile(read.note);
    // A stopped read leaves the table at its default: no item is loaded.
    if (!read.error.empty()) {
        AddJsonStop(problems, read, StoppedBy(read, coding));
        return std::move(problems).Result();
    }
    // Only the document shape has a "weapons" member to check. The array and lines shapes give
    // their items directly.
    const JsonValue* weapons = read.shape == JsonShape::kDocument ? JsonMember(read.document, kWeaponsKey) : nullptr;
    // `read.form < 0` means no form matched. The message says what was found: the weapons member's
    // value, a change set for an unmatched document, or the parsed value.
    if (read.form < 0 || (weapons && weapons->kind != JsonKind::kArray)) {
        const std::string got = weapons                              ? kWeaponsKey + (": " + JsonShown(*weapons))
                                : read.shape == JsonShape::kDocument ? "a change set, which apply reads"
                                                                     : JsonShown(read.document);
        problems.AddForFile(std::string("expected the weapon table: an object with a ") + kWeaponsKey +
                            " array, as dump --json writes, an array of weapons or one a line, got " + got);
        return std::move(problems).Result();
    }
    // -1 marks a row that no weapon claimed. Every row must be claimed, so a short array reports
    // each missing row.
    std::vector<int> weapon_of_row(kWeaponCount, -1);
    for (std::size_t at = 0; at < read.items.size(); ++at) LoadWeapon(read, at, coding, table, weapon_of_row, problems);
    for (int row = 0; row < kWeaponCount; ++row)
        if (weapon_of_row[row] < 0) problems.AddForFile("no weapon for row " + std::to_string(row));
    // Unknown keys are only notes, given after all weapons are read.
    std::set<std::string> unknown_top, unknown_item;
    UnknownKeys(read, TableJsonForm(), unknown_top, unknown_item);
    for (const std::string& key : unknown_top)
        problems.NoteForFile("the key " + Quoted(key) + " is not one dump --json writes: ignored");
    for (const std::string& key : unknown_item)
        problems.NoteForFile(WithHint("the key " + Quoted(key) + " is not one of the weapon table's columns: ignored",
                                      key, ColumnCandidates()));
    return std::move(problems).Result();
}
