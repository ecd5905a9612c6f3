/*
 * Reads a patch sheet that ReadJson has already parsed. ReadPatchSheetJson checks that a
 * document's weapons value is an array, then hands each item to SheetRow. SheetRow reads the item
 * as a CSV sheet's line is read and passes good rows to SheetLineChanges. Finally, keys the form
 * doesn't know are noted once each for the file. ReadJson must be given PatchSheetJsonForm for
 * this, and PatchSheetStoppedBy rewords a stop on an oversized number as the refusal of the column
 * the number was meant for.
 */
#include "patch_sheet_json.h"

#include <set>
#include <vector>

#include "cells.h"
#include "patch_sheet.h"
#include "table_json.h"

namespace {

constexpr char kWeaponsKey[] = "weapons";
constexpr char kWeaponName[] = "weapon";

// Reads each value of the row at `at` of `read`, every problem said, then
// the changes of a good one; `item_of_row` holds which item set each row.
void SheetRow(const JsonRead& read, std::size_t at, const Table& table, NameCoding coding,
              std::vector<int>& item_of_row, ChangeSet& changes, CsvProblems& problems) {
    const JsonForm& form = PatchSheetJsonForm();
    const JsonValue& item = read.items[at];
    const auto add = [&](const std::string& what) { AddForJsonItem(problems, read, form, at, what); };
    // A non-object item is reported and skipped; nothing else about it is read.
    if (item.kind != JsonKind::kObject) {
        add("expected an object of some of the weapon's columns, got " + JsonShown(item));
        return;
    }
    const Column& row_column = ColumnOfKind(ColumnKind::kRow);
    const JsonValue* row_json = JsonMember(item, row_column.name);
    // row stays -1 when the row key is missing, unreadable or already taken, yet the other keys
    // are still read so that each problem is said.
    int row = -1;
    Value value;
    if (!row_json) {
        add(row_column.name + ": missing: each row of a patch sheet names the row it sets");
    } else {
        const std::string why = ReadJsonCell(row_column, *row_json, coding, value);
        if (!why.empty())
            add(row_column.name + ": " + why);
        else if (item_of_row[value.number] >= 0)
            add("row " + std::to_string(value.number) +
                " again: " + JsonItemName(read, form, item_of_row[value.number]) + " sets it too");
        else
            row = value.number;
    }
    if (row >= 0) item_of_row[row] = static_cast<int>(at);
    SheetCells cells;
    bool good = true;
    // A value is read as a CSV sheet's cell: one of nothing but spaces
    // leaves the field.
    const auto read_value = [&](const Column& column, const std::string& key, std::optional<Value>& into) {
        const JsonValue* json = JsonMember(item, key);
        if (!json || (json->kind == JsonKind::kText && Trimmed(json->text).empty())) return;
        // value is reused after the row read; the row number was already copied into row, so
        // overwriting value loses nothing.
        const std::string why = ReadJsonCell(column, *json, coding, value);
        if (why.empty())
            into = value;
        else
            add(key + ": " + why);
        good = good && why.empty();
    };
    // Each column but row is looked up by its exact name as the key.
    for (std::size_t c = 0; c < Columns().size(); ++c)
        if (Columns()[c].kind != ColumnKind::kRow) read_value(Columns()[c], Columns()[c].name, cells.values[c]);
    read_value(ColumnOfKind(ColumnKind::kName), kWeaponName, cells.made_on);
    if (row < 0 || !good) return;
    const std::string note = SheetLineChanges(table, row, cells, coding, changes);
    // The note is said of the item, not of a cell's line as in the CSV reader.
    if (!note.empty()) NoteForJsonItem(problems, read, form, at, note);
}

}  // namespace

const JsonForm& PatchSheetJsonForm() {
    // A table's rows, each of which may name the weapon it was made on.
    static const JsonForm form = [] {
        JsonForm made = TableJsonForm();
        // weapon comes first among the item keys, and the table's keys follow in their own order.
        made.item_keys.insert(made.item_keys.begin(), kWeaponName);
        return made;
    }();
    return form;
}

std::string PatchSheetStoppedBy(const JsonRead& read, NameCoding coding) {
    const std::string& key = read.stopped_key;
    const int c = ColumnNamed(key);
    // stopped_item defaults to the largest size_t, so a stop outside any item falls back to the
    // error; so does a key that is neither weapon nor exactly a column's own name.
    if (read.stopped_item >= read.items.size() || (key != kWeaponName && (c < 0 || Columns()[c].name != key)))
        return read.error;
    // A number given for weapon is judged as the name column would judge it.
    const Column& column = key == kWeaponName ? ColumnOfKind(ColumnKind::kName) : Columns()[c];
    // In JSON Lines no item name is prefixed, since the stop is placed by its line.
    const std::string where =
        read.shape == JsonShape::kLines ? "" : JsonItemName(read, PatchSheetJsonForm(), read.stopped_item) + ": ";
    Value value;
    // The item keeps the oversized number at that key, not whole, so ReadJsonCell gives that
    // column's own refusal.
    return where + key + ": " + ReadJsonCell(column, *JsonMember(read.items[read.stopped_item], key), coding, value);
}

void ReadPatchSheetJson(const JsonRead& read, const Table& table, NameCoding coding, ChangeSet& changes,
                        CsvProblems& problems) {
    // Only a document has a weapons member; an array or JSON Lines supplies its items directly.
    const JsonValue* weapons = read.shape == JsonShape::kDocument ? JsonMember(read.document, kWeaponsKey) : nullptr;
    // A weapons value that isn't an array is reported for the whole file, and no item is read.
    if (weapons && weapons->kind != JsonKind::kArray) {
        problems.AddForFile(std::string("expected an object with a ") + kWeaponsKey + " array, got " + kWeaponsKey +
                            ": " + JsonShown(*weapons));
        return;
    }
    // One slot per weapon, -1 until an item sets that row, shared by all items.
    std::vector<int> item_of_row(kWeaponCount, -1);
    for (std::size_t at = 0; at < read.items.size(); ++at)
        SheetRow(read, at, table, coding, item_of_row, changes, problems);
    std::set<std::string> unknown_top, unknown_item;
    // Gathered into sets across all items, so each unknown key is noted once for the file.
    UnknownKeys(read, PatchSheetJsonForm(), unknown_top, unknown_item);
    for (const std::string& key : unknown_top)
        problems.NoteForFile("the key " + Quoted(key) + " is not one dump --json writes: ignored");
    for (const std::string& key : unknown_item)
        problems.NoteForFile("the key " + Quoted(key) + " is not one of the weapon table's columns nor " + kWeaponName +
                             ": ignored");
}
