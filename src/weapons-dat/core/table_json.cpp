#include "table_json.h"

#include <set>
#include <vector>

#include "cells.h"
#include "json_values.h"

namespace {

constexpr char kWeaponsKey[] = "weapons";

std::string WeaponAt(std::size_t at) { return "weapon " + std::to_string(at); }

// Checks every value of the weapon at `at` and stores the good ones in
// `table`'s row it names; `line_of_row` holds which weapon has each row.
void LoadWeapon(const Json& weapon, std::size_t at, NameCoding coding, Table& table, std::vector<int>& weapon_of_row,
                std::set<std::string>& unknown, CsvProblems& problems) {
    const std::string where = WeaponAt(at) + ": ";
    if (!weapon.is_object()) {
        problems.AddForFile(where + "expected an object of the weapon's columns, got " + JsonShown(weapon));
        return;
    }
    for (const auto& [key, value] : weapon.items()) {
        const int c = ColumnNamed(key);
        if (c < 0 || Columns()[c].name != key) unknown.insert(key);
    }
    Weapon read{};
    Value name, stored;
    bool names_read = true;
    int row = -1;
    for (const Column& column : Columns()) {
        const auto found = weapon.find(column.name);
        if (found == weapon.end()) {
            problems.AddForFile(where + column.name + ": missing");
            names_read = names_read && column.kind != ColumnKind::kName && column.kind != ColumnKind::kNameBytes;
            continue;
        }
        Value value;
        const std::string problem = ReadJsonCell(column, *found, coding, value);
        if (!problem.empty()) {
            problems.AddForFile(where + column.name + ": " + problem);
            names_read = names_read && column.kind != ColumnKind::kName && column.kind != ColumnKind::kNameBytes;
        } else if (column.kind == ColumnKind::kRow) {
            row = value.number;
        } else if (column.kind == ColumnKind::kName) {
            name = value;
        } else if (column.kind == ColumnKind::kNameBytes) {
            stored = value;
        } else {
            NumberCell(read, column) = value.number;
        }
    }
    // name is the text and name_bytes only the tail, as a CSV's; jq's user
    // renames in name.
    if (names_read) {
        const std::string note = JoinedName(name, stored, coding, read.name);
        if (!note.empty()) problems.NoteForFile(where + note);
    }
    if (row < 0) return;
    if (weapon_of_row[row] >= 0) {
        problems.AddForFile(where + "row " + std::to_string(row) + " again: " + WeaponAt(weapon_of_row[row]) +
                            " has it too");
        return;
    }
    weapon_of_row[row] = static_cast<int>(at);
    PutRow(table, row, read);
}

}  // namespace

bool LooksLikeJson(std::string_view text) {
    text = PastByteOrderMark(text);
    // UTF-16 by its byte-order mark: the code units after it.
    std::size_t step = 1, at = 0;
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        const bool big_endian = text[0] == '\xFE';
        step = 2;
        at = 2;
        for (; at + 1 < text.size() && text[big_endian ? at : at + 1] == '\0'; at += step) {
            const char c = text[big_endian ? at + 1 : at];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '{' || c == '[';
        }
        return false;
    }
    at = text.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && (text[at] == '{' || text[at] == '[');
}

std::string DumpTableJson(const Table& table) { return DumpRowsJson(table, AllRows(), AllColumns()); }

std::string DumpRowsJson(const Table& table, const std::vector<int>& rows, const std::vector<std::size_t>& columns) {
    OrderedJson weapons = OrderedJson::array();
    for (int row : rows) {
        OrderedJson weapon = OrderedJson::object();
        for (std::size_t c : columns) {
            const Column& column = Columns()[c];
            Value value;
            if (column.kind == ColumnKind::kRow)
                value.number = row;
            else if (column.kind == ColumnKind::kName || column.kind == ColumnKind::kNameBytes)
                value = NameValue(table.name[row]);
            else
                value.number = NumberCell(table, row, column);
            weapon[column.name] = JsonCell(column, value);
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
    Json json;
    std::string error, note;
    const bool parsed = ParseJson(text, json, error, note);
    if (!note.empty()) problems.NoteForFile(note);
    if (!parsed) {
        problems.AddForFile(error);
        return std::move(problems).Result();
    }
    const auto weapons = json.is_object() ? json.find(kWeaponsKey) : json.end();
    if (!json.is_object() || weapons == json.end() || !weapons->is_array()) {
        problems.AddForFile(std::string("expected an object with a ") + kWeaponsKey +
                            " array, as dump --json writes, got " +
                            (json.is_object() && weapons != json.end() ? std::string(kWeaponsKey) + ": " : "") +
                            JsonShown(json.is_object() && weapons != json.end() ? *weapons : json));
        return std::move(problems).Result();
    }
    std::vector<int> weapon_of_row(kWeaponCount, -1);
    std::set<std::string> unknown;
    for (std::size_t at = 0; at < weapons->size(); ++at)
        LoadWeapon((*weapons)[at], at, coding, table, weapon_of_row, unknown, problems);
    for (int row = 0; row < kWeaponCount; ++row)
        if (weapon_of_row[row] < 0) problems.AddForFile("no weapon for row " + std::to_string(row));
    for (const std::string& key : unknown)
        problems.NoteForFile("the key " + Quoted(key) + " is not one of the weapon table's columns: ignored");
    return std::move(problems).Result();
}
