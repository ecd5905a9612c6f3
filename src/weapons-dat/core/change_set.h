// The change set: the fields in which one table differs from another, and
// the two ways of combining tables by it, apply and merge.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "table.h"

struct Change {
    int row;
    std::size_t field;  // in Fields()
    Value from;
    Value to;
    // A change set's: the name of the weapon it was made on (its text, then
    // zeros), which apply checks against the row's.
    std::optional<Value> weapon = std::nullopt;
    // The name's: a rename alone (column name), from and to compared by
    // their text and to's text put over the row's stored bytes, as load
    // renames; else (name_bytes) all 16 bytes are compared and set.
    bool text = false;
};

using ChangeSet = std::vector<Change>;

// Every field in which `b` differs from `a`, in file order; a rename that
// keeps the tail is a change of the name's text.
ChangeSet Changes(const Table& a, const Table& b);

// What one change set or mod wants for a field in a conflict.
struct Want {
    std::string source;  // its file name
    Value from;          // apply: the change's from; merge: BASE's value
    Value to;
    bool text = false;  // the name's text alone, shown as text
};

struct Conflict {
    int row;
    std::size_t field;
    Value has;  // what FILE or BASE has
    std::vector<Want> wants;
    int taken = -1;  // the want in `wants` that won, or -1 when none did
    // apply: the change set, wants[0], was made on another weapon, its name
    // wants[0].from; `has` is the row's name.
    bool other_weapon = false;
    // The name's stored bytes, name_bytes, shown in hex; else the name is
    // shown as its text.
    bool bytes = false;
};

struct Combined {
    Table table;
    std::vector<Conflict> conflicts;  // in file order
};

struct NamedChangeSet {
    std::string source;
    ChangeSet changes;
};

// `file` with each change set in turn: a field that has the change's from
// gets its to, one that already has the to keeps it; any other value is a
// conflict, and so are change sets that set a field to different values.
// A conflicting field keeps its value. A change set made on another weapon
// than the row's (by name, or by the name it gives the row) is a conflict
// of that row, and none of its changes there are applied. A rename by text
// fits a name with its from's text or its to's, and puts to's text over it.
Combined Apply(const Table& file, const std::vector<NamedChangeSet>& sets);

struct NamedTable {
    std::string source;
    Table table;
};

enum class Prefer { kNone, kEarlier, kLater };

// Each mod's changes against `base`, field by field. Mods that set a field
// to different values conflict; the field then keeps the base's value, or
// with `prefer` gets the first or last of those mods' value. The name is two
// fields: its text, and its tail, which a mod changed when it isn't the
// base's with the mod's text put over it; the merged text goes over the
// tail of the mod that changed it, or the base's. A conflict lists the mods
// that changed the field.
Combined Merge(const Table& base, const std::vector<NamedTable>& mods, Prefer prefer);

// The column a change's values are shown in, by diff --csv and --json: the
// field's, but a rename alone is column name with the texts, any other
// change of the name name_bytes with 16 bytes in hex.
const Column& ChangeColumn(const Change& change);

// The column a conflict's line names and shows `has` in (name_bytes where
// it is of the stored bytes), and the one a want's values are shown in (the
// name as text where it wants a rename alone).
const Column& ConflictColumn(const Conflict& conflict);
const Column& WantColumn(const Conflict& conflict, const Want& want);

// One line of merge's report: a field at least one mod changed, the name
// as merge takes it, two lines: its text (column name), of the mods that
// renamed it, then its tail (name_bytes), of those that changed the tail.
struct ReportLine {
    int row = 0;
    const Column* column = nullptr;
    Value base;
    std::vector<std::optional<Value>> mods;  // each mod's value where it changed the field
    Value result;
    std::vector<std::string> from;  // the mods whose value result is; none when it is base's
};
std::vector<ReportLine> MergeReport(const Table& base, const std::vector<NamedTable>& mods, const Table& result);

// One line for a conflict, the weapon named as in `named`:
//   row 3 "Gun D21": damage: base.dat has 10524, a.dat 1000, b.dat 1200
// apply's wants show their from: `a.csv 977 -> 1000`. A taken want ends it
// with `; took b.dat`. A name shows as its text (quoted), its stored bytes
// in hex under name_bytes.
std::string ConflictLine(const Conflict& conflict, const Table& named, const std::string& has_source, bool show_from);
