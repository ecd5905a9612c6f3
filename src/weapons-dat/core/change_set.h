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
    // merge: the want was taken by the choice for its column, not by a
    // preference.
    bool chosen = false;
    // apply: the file's value fitted none of the wants, and all of them set
    // the field alike, so it was set over that value.
    bool forced = false;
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

// The conflicts that no want took: those that stop a command.
std::size_t OpenConflicts(const Combined& combined);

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
// With `force` a field whose value fits no want is set all the same where
// the wants set it alike, a taken conflict marked forced; a change set on
// another weapon stays a conflict.
Combined Apply(const Table& file, const std::vector<NamedChangeSet>& sets, bool force = false);

struct NamedTable {
    std::string source;
    Table table;
};

enum class Prefer { kNone, kEarlier, kLater };

// A decision of a merge for one column of Columns(), by its name there
// (name for the name's text, name_bytes for its tail), and one mod of the
// merge's, by its place among them.
struct ColumnChoice {
    std::string column;
    int mod;
};

// takes: each conflict of the column gets the mod's value where that mod
// changed the field. drops: the mod's changes to the column are left out.
struct MergeChoices {
    std::vector<ColumnChoice> takes;
    std::vector<ColumnChoice> drops;
};

// Each mod's changes against `base`, field by field. Mods that set a field
// to different values conflict; the field then keeps the base's value, or
// with `prefer` gets the first or last of those mods' value. The name is two
// fields: its text, and its tail, which a mod changed when it isn't the
// base's with the mod's text put over it; the merged text goes over the
// tail of the mod that changed it, or the base's. A conflict lists the mods
// that changed the field. `choices` come before `prefer`: a dropped change
// is no change, and a conflict of a taken column that the mod is in goes to
// it, marked chosen.
Combined Merge(const Table& base, const std::vector<NamedTable>& mods, Prefer prefer, const MergeChoices& choices = {});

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
    // The mods whose value result is, by name, a dropped change not counted;
    // none when it is base's.
    std::vector<std::string> from;
    // How result was decided: "take" (--take) or "prefer" (--prefer) for a
    // conflict, "" for one left open (base's value kept); else "drop" where
    // a --drop left out a mod's change, "only" where the mods that changed
    // the field agree.
    std::string by;
};
std::vector<ReportLine> MergeReport(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                                    const MergeChoices& choices);

// One line for a conflict, the weapon named as in `named`:
//   row 3 "Gun D21": damage: base.dat has 10524, a.dat 1000, b.dat 1200
// apply's wants show their from: `a.csv 977 -> 1000`. A taken want ends it
// with `; took b.dat`, or `; took b.dat (--take)` when chosen. A forced one
// is `row 3 "Gun D21": damage was 9000, not 10524; set to 1000`. A name
// shows as its text (quoted), its stored bytes in hex under name_bytes.
std::string ConflictLine(const Conflict& conflict, const Table& named, const std::string& has_source, bool show_from);
