#include "change_set.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "cells.h"

ChangeSet Changes(const Table& a, const Table& b) {
    ChangeSet changes;
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field)
            if (const Value from = FieldValue(a, row, field), to = FieldValue(b, row, field); from != to)
                changes.push_back(
                    {row, field, from, to, std::nullopt, field == NameField() && KeepsTail(from.name, to.name)});
    return changes;
}

namespace {

// `name` with `text` put over it, as the editor renames.
Value Renamed(const Value& name, std::string_view text) {
    Value renamed = name;
    PutNameText(renamed.name, text);
    return renamed;
}

// The weapon a change set says a change of `row` was made on, when it isn't
// the one `file` has there, by name or by the name the set gives the row.
const Value* OtherWeapon(const ChangeSet& changes, int row, const Table& file) {
    const std::string_view has = NameTextOf(file.name[row]);
    auto renamed = [&](const Change& change) {
        return change.row == row && change.field == NameField() && NameTextOf(change.to.name) == has;
    };
    for (const Change& change : changes)
        if (change.row == row && change.weapon && NameTextOf(change.weapon->name) != has &&
            std::none_of(changes.begin(), changes.end(), renamed))
            return &*change.weapon;
    return nullptr;
}

// What `want` makes of a field that has `has`, or nothing when it doesn't
// fit: the from gets the to, the to stays; a rename goes by the text alone.
std::optional<Value> Applied(const Value& has, const Want& want) {
    if (!want.text) return has == want.from || has == want.to ? std::optional<Value>(want.to) : std::nullopt;
    const std::string_view text = NameTextOf(has.name);
    if (text != NameTextOf(want.from.name) && text != NameTextOf(want.to.name)) return std::nullopt;
    return Renamed(has, NameTextOf(want.to.name));
}

// What `want` makes of a field that has `has` when set over it: its to, a
// rename by text put over the stored bytes.
Value Forced(const Value& has, const Want& want) {
    return want.text ? Renamed(has, NameTextOf(want.to.name)) : want.to;
}

}  // namespace

std::size_t OpenConflicts(const Combined& combined) {
    return std::count_if(combined.conflicts.begin(), combined.conflicts.end(),
                         [](const Conflict& conflict) { return conflict.taken < 0; });
}

Combined Apply(const Table& file, const std::vector<NamedChangeSet>& sets, bool force) {
    Combined result{file, {}};
    std::vector<std::vector<Want>> by_field(kWeaponCount * Fields().size());
    for (int row = 0; row < kWeaponCount; ++row) {
        for (const NamedChangeSet& set : sets)
            if (const Value* weapon = OtherWeapon(set.changes, row, file)) {
                Conflict conflict{row, NameField(), NameValue(file.name[row]), {{set.source, *weapon, {}}}};
                conflict.other_weapon = true;
                result.conflicts.push_back(conflict);
            } else {
                for (const Change& change : set.changes)
                    if (change.row == row)
                        by_field[row * Fields().size() + change.field].push_back(
                            {set.source, change.from, change.to, change.text});
            }
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const std::vector<Want>& wants = by_field[row * Fields().size() + field];
            if (wants.empty()) continue;
            const Value has = FieldValue(file, row, field);
            const std::optional<Value> gives = Applied(has, wants[0]);
            const bool fits = std::all_of(wants.begin(), wants.end(), [&](const Want& want) {
                const std::optional<Value> value = Applied(has, want);
                return value && value == gives;
            });
            if (fits) {
                SetFieldValue(result.table, row, field, *gives);
                continue;
            }
            Conflict conflict{row, field, has, wants};
            conflict.bytes = field == NameField() &&
                             std::any_of(wants.begin(), wants.end(), [](const Want& want) { return !want.text; });
            // Forced where every want, fitting or not, sets the field alike;
            // wants that differ stay a conflict, as no force tells them apart.
            const Value forced = Forced(has, wants[0]);
            if (force && std::all_of(wants.begin(), wants.end(),
                                     [&](const Want& want) { return Forced(has, want) == forced; })) {
                SetFieldValue(result.table, row, field, forced);
                conflict.forced = true;
                conflict.taken = static_cast<int>(
                    std::find_if(wants.begin(), wants.end(), [&](const Want& want) { return !Applied(has, want); }) -
                    wants.begin());
            }
            result.conflicts.push_back(conflict);
        }
    }
    return result;
}

namespace {

using SameValue = std::function<bool(const Value&, const Value&)>;

// The mod a take gives `column`'s conflicts, or -1.
int TakenFor(const MergeChoices& choices, const std::string& column) {
    for (const ColumnChoice& take : choices.takes)
        if (take.column == column) return take.mod;
    return -1;
}

bool Dropped(const MergeChoices& choices, std::size_t mod, const std::string& column) {
    return std::any_of(choices.drops.begin(), choices.drops.end(), [&](const ColumnChoice& drop) {
        return drop.column == column && drop.mod == static_cast<int>(mod);
    });
}

// Whether each mod changed `column`, by `changed`, its drops left out.
std::vector<bool> Counted(std::vector<bool> changed, const MergeChoices& choices, const std::string& column) {
    for (std::size_t m = 0; m < changed.size(); ++m) changed[m] = changed[m] && !Dropped(choices, m, column);
    return changed;
}

// Decides one field, or one part of the name, among the mods that changed
// it (`changed`, each mod's `values`): the mod whose value it gets, or -1
// for the base's. Those that changed it differently are a conflict of
// theirs, kept in `result`, which the mod `take` decides where it is one of
// them, else `prefer`, else it is left at the base's.
int Decide(Conflict conflict, const std::vector<NamedTable>& mods, const std::vector<Value>& values,
           const std::vector<bool>& changed, const SameValue& same, Prefer prefer, int take, bool text,
           std::vector<Conflict>& conflicts) {
    std::vector<int> mod_of;
    bool differ = false;
    for (std::size_t m = 0; m < mods.size(); ++m) {
        if (!changed[m]) continue;
        if (!mod_of.empty() && !same(values[m], values[mod_of[0]])) differ = true;
        mod_of.push_back(static_cast<int>(m));
        conflict.wants.push_back({mods[m].source, conflict.has, values[m], text});
    }
    if (mod_of.empty()) return -1;
    if (!differ) return mod_of[0];
    const auto taken = std::find(mod_of.begin(), mod_of.end(), take);
    if (taken != mod_of.end()) {
        conflict.taken = static_cast<int>(taken - mod_of.begin());
        conflict.chosen = true;
    } else if (prefer != Prefer::kNone) {
        conflict.taken = prefer == Prefer::kEarlier ? 0 : static_cast<int>(mod_of.size()) - 1;
    }
    conflicts.push_back(conflict);
    return conflict.taken < 0 ? -1 : mod_of[conflict.taken];
}

const std::string& TextColumn() { return ColumnOfKind(ColumnKind::kName).name; }
const std::string& TailColumn() { return ColumnOfKind(ColumnKind::kNameBytes).name; }

// The name as two fields: its text, then its tail, the other bytes. A mod
// changed the tail when its bytes aren't the base's renamed to its text; the
// merged text goes over the tail of the mod that changed it, or the base's.
Value MergeName(const Table& base, const std::vector<NamedTable>& mods, int row, Prefer prefer,
                const MergeChoices& choices, std::vector<Conflict>& conflicts) {
    const Value was = NameValue(base.name[row]);
    std::vector<Value> values;
    std::vector<bool> text_changed, tail_changed;
    for (const NamedTable& mod : mods) {
        values.push_back(NameValue(mod.table.name[row]));
        text_changed.push_back(NameTextOf(values.back().name) != NameTextOf(was.name));
        tail_changed.push_back(!KeepsTail(was.name, values.back().name));
    }
    auto same_text = [](const Value& a, const Value& b) { return NameTextOf(a.name) == NameTextOf(b.name); };
    const int text_from =
        Decide({row, NameField(), was, {}}, mods, values, Counted(text_changed, choices, TextColumn()), same_text,
               prefer, TakenFor(choices, TextColumn()), true, conflicts);
    const std::string_view text = NameTextOf(text_from < 0 ? was.name : values[text_from].name);
    auto same_tail = [&](const Value& a, const Value& b) { return Renamed(a, text) == Renamed(b, text); };
    Conflict tail{row, NameField(), was, {}};
    tail.bytes = true;
    const int tail_from = Decide(tail, mods, values, Counted(tail_changed, choices, TailColumn()), same_tail, prefer,
                                 TakenFor(choices, TailColumn()), false, conflicts);
    return Renamed(tail_from < 0 ? was : values[tail_from], text);
}

}  // namespace

Combined Merge(const Table& base, const std::vector<NamedTable>& mods, Prefer prefer, const MergeChoices& choices) {
    Combined result{base, {}};
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            if (field == NameField()) {
                SetFieldValue(result.table, row, field, MergeName(base, mods, row, prefer, choices, result.conflicts));
                continue;
            }
            const Value was = FieldValue(base, row, field);
            const std::string& column = Fields()[field].name;
            std::vector<Value> values;
            std::vector<bool> changed;
            for (const NamedTable& mod : mods) {
                values.push_back(FieldValue(mod.table, row, field));
                changed.push_back(values.back() != was);
            }
            const int from = Decide({row, field, was, {}}, mods, values, Counted(changed, choices, column),
                                    std::equal_to<Value>(), prefer, TakenFor(choices, column), false, result.conflicts);
            if (from >= 0) SetFieldValue(result.table, row, field, values[from]);
        }
    return result;
}

const Column& ChangeColumn(const Change& change) {
    if (change.field != NameField()) return Fields()[change.field];
    return ColumnOfKind(change.text ? ColumnKind::kName : ColumnKind::kNameBytes);
}

const Column& ConflictColumn(const Conflict& conflict) {
    return conflict.bytes ? ColumnOfKind(ColumnKind::kNameBytes) : Fields()[conflict.field];
}

const Column& WantColumn(const Conflict& conflict, const Want& want) {
    if (conflict.field != NameField()) return Fields()[conflict.field];
    return ColumnOfKind(want.text ? ColumnKind::kName : ColumnKind::kNameBytes);
}

namespace {

// Adds the report's line of `column` where a mod changed it (`changed`),
// `gives_result` telling the mods whose value the result is; a dropped
// change gives none.
void AddReportLine(std::vector<ReportLine>& lines, int row, const Column& column, const Value& was, const Value& now,
                   const std::vector<Value>& wanted, const std::vector<bool>& changed,
                   const std::vector<NamedTable>& mods, const Combined& merged, const MergeChoices& choices,
                   const std::function<bool(const Value&)>& gives_result) {
    if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) return;
    const std::vector<bool> counted = Counted(changed, choices, column.name);
    ReportLine line{row, &column, was, {}, now, {}, counted == changed ? "only" : "drop"};
    for (const Conflict& conflict : merged.conflicts)
        if (conflict.row == row && ConflictColumn(conflict).name == column.name)
            line.by = conflict.taken < 0 ? "" : conflict.chosen ? "take" : "prefer";
    for (std::size_t m = 0; m < mods.size(); ++m) {
        line.mods.push_back(changed[m] ? std::optional<Value>(wanted[m]) : std::nullopt);
        if (counted[m] && gives_result(wanted[m])) line.from.push_back(mods[m].source);
    }
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<ReportLine> MergeReport(const Table& base, const std::vector<NamedTable>& mods, const Combined& merged,
                                    const MergeChoices& choices) {
    std::vector<ReportLine> lines;
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const Value was = FieldValue(base, row, field);
            const Value now = FieldValue(merged.table, row, field);
            std::vector<Value> wanted;
            std::vector<bool> changed;
            for (const NamedTable& mod : mods) {
                wanted.push_back(FieldValue(mod.table, row, field));
                changed.push_back(wanted.back() != was);
            }
            auto add = [&](const Column& column, const std::function<bool(const Value&)>& gives_result) {
                AddReportLine(lines, row, column, was, now, wanted, changed, mods, merged, choices, gives_result);
            };
            if (field != NameField()) {
                add(Fields()[field], [&](const Value& value) { return value == now; });
                continue;
            }
            // As merge takes the name: its text, then its tail.
            const std::string_view text = NameTextOf(now.name);
            for (std::size_t m = 0; m < mods.size(); ++m)
                changed[m] = NameTextOf(wanted[m].name) != NameTextOf(was.name);
            add(ColumnOfKind(ColumnKind::kName), [&](const Value& value) { return NameTextOf(value.name) == text; });
            for (std::size_t m = 0; m < mods.size(); ++m) changed[m] = !KeepsTail(was.name, wanted[m].name);
            add(ColumnOfKind(ColumnKind::kNameBytes), [&](const Value& value) { return Renamed(value, text) == now; });
        }
    return lines;
}

namespace {

// A value as `column` shows it in a conflict's line: a number, a name as its
// quoted text, or its 16 bytes in hex.
std::string Shown(const Column& column, const Value& value) {
    if (column.kind == ColumnKind::kNameBytes) return HexBytes(value.name);
    if (column.kind == ColumnKind::kName) return Quoted(NameText(value.name, NameCoding::kWindows1252));
    return std::to_string(value.number);
}

}  // namespace

std::string ConflictLine(const Conflict& conflict, const Table& named, const std::string& has_source, bool show_from) {
    if (conflict.other_weapon)
        return "row " + std::to_string(conflict.row) + ": the change set " + conflict.wants[0].source + " is for " +
               Quoted(NameText(conflict.wants[0].from.name, NameCoding::kWindows1252)) + ", " + has_source + " has " +
               Quoted(NameText(conflict.has.name, NameCoding::kWindows1252));
    const Column& column = ConflictColumn(conflict);
    if (conflict.forced) {
        // The froms the field didn't have, each once, and the value it got.
        std::vector<std::string> froms;
        for (const Want& want : conflict.wants)
            if (const std::string from = Shown(WantColumn(conflict, want), want.from);
                !Applied(conflict.has, want) && std::find(froms.begin(), froms.end(), from) == froms.end())
                froms.push_back(from);
        const Want& taken = conflict.wants[conflict.taken];
        std::string line =
            WeaponLabel(named, conflict.row) + ": " + column.name + " was " + Shown(column, conflict.has) + ", not ";
        for (std::size_t i = 0; i < froms.size(); ++i) line += (i ? " or " : "") + froms[i];
        return line + "; set to " + Shown(WantColumn(conflict, taken), taken.to);
    }
    std::string line = WeaponLabel(named, conflict.row) + ": " + column.name + ": " + has_source + " has " +
                       Shown(column, conflict.has);
    for (const Want& want : conflict.wants) {
        const Column& wants = WantColumn(conflict, want);
        line += ", " + want.source + " ";
        if (show_from) line += Shown(wants, want.from) + " -> ";
        line += Shown(wants, want.to);
    }
    if (conflict.taken >= 0)
        line += "; took " + conflict.wants[conflict.taken].source + (conflict.chosen ? " (--take)" : "");
    return line;
}
