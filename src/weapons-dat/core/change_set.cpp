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

}  // namespace

Combined Apply(const Table& file, const std::vector<NamedChangeSet>& sets) {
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
            result.conflicts.push_back(conflict);
        }
    }
    return result;
}

namespace {

using SameValue = std::function<bool(const Value&, const Value&)>;

// Decides one field, or one part of the name, among the mods that changed
// it (`changed`, each mod's `values`): the mod whose value it gets, or -1
// for the base's. Those that changed it differently are a conflict of
// theirs, kept in `result`, which `prefer` decides or leaves at the base's.
int Decide(Conflict conflict, const std::vector<NamedTable>& mods, const std::vector<Value>& values,
           const std::vector<bool>& changed, const SameValue& same, Prefer prefer, bool text,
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
    if (prefer != Prefer::kNone) conflict.taken = prefer == Prefer::kEarlier ? 0 : static_cast<int>(mod_of.size()) - 1;
    conflicts.push_back(conflict);
    return conflict.taken < 0 ? -1 : mod_of[conflict.taken];
}

// The name as two fields: its text, then its tail, the other bytes. A mod
// changed the tail when its bytes aren't the base's renamed to its text; the
// merged text goes over the tail of the mod that changed it, or the base's.
Value MergeName(const Table& base, const std::vector<NamedTable>& mods, int row, Prefer prefer,
                std::vector<Conflict>& conflicts) {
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
        Decide({row, NameField(), was, {}}, mods, values, text_changed, same_text, prefer, true, conflicts);
    const std::string_view text = NameTextOf(text_from < 0 ? was.name : values[text_from].name);
    auto same_tail = [&](const Value& a, const Value& b) { return Renamed(a, text) == Renamed(b, text); };
    Conflict tail{row, NameField(), was, {}};
    tail.bytes = true;
    const int tail_from = Decide(tail, mods, values, tail_changed, same_tail, prefer, false, conflicts);
    return Renamed(tail_from < 0 ? was : values[tail_from], text);
}

}  // namespace

Combined Merge(const Table& base, const std::vector<NamedTable>& mods, Prefer prefer) {
    Combined result{base, {}};
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            if (field == NameField()) {
                SetFieldValue(result.table, row, field, MergeName(base, mods, row, prefer, result.conflicts));
                continue;
            }
            const Value was = FieldValue(base, row, field);
            std::vector<Value> values;
            std::vector<bool> changed;
            for (const NamedTable& mod : mods) {
                values.push_back(FieldValue(mod.table, row, field));
                changed.push_back(values.back() != was);
            }
            const int from = Decide({row, field, was, {}}, mods, values, changed, std::equal_to<Value>(), prefer, false,
                                    result.conflicts);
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
// `gives_result` telling the mods whose value the result is.
void AddReportLine(std::vector<ReportLine>& lines, int row, const Column& column, const Value& was, const Value& now,
                   const std::vector<Value>& wanted, const std::vector<bool>& changed,
                   const std::vector<NamedTable>& mods, const std::function<bool(const Value&)>& gives_result) {
    if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) return;
    ReportLine line{row, &column, was, {}, now, {}};
    for (std::size_t m = 0; m < mods.size(); ++m) {
        line.mods.push_back(changed[m] ? std::optional<Value>(wanted[m]) : std::nullopt);
        if (changed[m] && gives_result(wanted[m])) line.from.push_back(mods[m].source);
    }
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<ReportLine> MergeReport(const Table& base, const std::vector<NamedTable>& mods, const Table& result) {
    std::vector<ReportLine> lines;
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const Value was = FieldValue(base, row, field);
            const Value now = FieldValue(result, row, field);
            std::vector<Value> wanted;
            std::vector<bool> changed;
            for (const NamedTable& mod : mods) {
                wanted.push_back(FieldValue(mod.table, row, field));
                changed.push_back(wanted.back() != was);
            }
            if (field != NameField()) {
                AddReportLine(lines, row, Fields()[field], was, now, wanted, changed, mods,
                              [&](const Value& value) { return value == now; });
                continue;
            }
            // As merge takes the name: its text, then its tail.
            const std::string_view text = NameTextOf(now.name);
            for (std::size_t m = 0; m < mods.size(); ++m)
                changed[m] = NameTextOf(wanted[m].name) != NameTextOf(was.name);
            AddReportLine(lines, row, ColumnOfKind(ColumnKind::kName), was, now, wanted, changed, mods,
                          [&](const Value& value) { return NameTextOf(value.name) == text; });
            for (std::size_t m = 0; m < mods.size(); ++m) changed[m] = !KeepsTail(was.name, wanted[m].name);
            AddReportLine(lines, row, ColumnOfKind(ColumnKind::kNameBytes), was, now, wanted, changed, mods,
                          [&](const Value& value) { return Renamed(value, text) == now; });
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
    std::string line = WeaponLabel(named, conflict.row) + ": " + column.name + ": " + has_source + " has " +
                       Shown(column, conflict.has);
    for (const Want& want : conflict.wants) {
        const Column& wants = WantColumn(conflict, want);
        line += ", " + want.source + " ";
        if (show_from) line += Shown(wants, want.from) + " -> ";
        line += Shown(wants, want.to);
    }
    if (conflict.taken >= 0) line += "; took " + conflict.wants[conflict.taken].source;
    return line;
}
