#include "change_set.h"

#include <algorithm>
#include <cstring>

#include "cells.h"

ChangeSet Changes(const Table& a, const Table& b) {
    ChangeSet changes;
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field)
            if (const Value from = FieldValue(a, row, field), to = FieldValue(b, row, field); from != to)
                changes.push_back({row, field, from, to});
    return changes;
}

namespace {

std::string_view NameTextOf(const char (&name)[kNameSize]) { return {name, strnlen(name, kNameSize)}; }

// The weapon a change set says a change of `row` was made on, when it isn't
// the one `file` has there, by name or by the name the set gives the row.
const Value* OtherWeapon(const ChangeSet& changes, int row, const Table& file) {
    const std::string_view has = NameTextOf(file.weapons[row].name);
    auto renamed = [&](const Change& change) {
        return change.row == row && change.field == NameField() && NameTextOf(change.to.name) == has;
    };
    for (const Change& change : changes)
        if (change.row == row && change.weapon && NameTextOf(change.weapon->name) != has &&
            std::none_of(changes.begin(), changes.end(), renamed))
            return &*change.weapon;
    return nullptr;
}

}  // namespace

Combined Apply(const Table& file, const std::vector<NamedChangeSet>& sets) {
    Combined result{file, {}};
    std::vector<std::vector<Want>> by_field(kWeaponCount * Fields().size());
    for (int row = 0; row < kWeaponCount; ++row) {
        for (const NamedChangeSet& set : sets)
            if (const Value* weapon = OtherWeapon(set.changes, row, file)) {
                Conflict conflict{row, NameField(), NameValue(file.weapons[row].name), {{set.source, *weapon, {}}}};
                conflict.other_weapon = true;
                result.conflicts.push_back(conflict);
            } else {
                for (const Change& change : set.changes)
                    if (change.row == row)
                        by_field[row * Fields().size() + change.field].push_back({set.source, change.from, change.to});
            }
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const std::vector<Want>& wants = by_field[row * Fields().size() + field];
            if (wants.empty()) continue;
            const Value has = FieldValue(file, row, field);
            bool fits = true;
            for (const Want& want : wants)
                fits = fits && (has == want.from || has == want.to) && want.to == wants[0].to;
            if (fits)
                SetFieldValue(result.table, row, field, wants[0].to);
            else
                result.conflicts.push_back({row, field, has, wants});
        }
    }
    return result;
}

Combined Merge(const Table& base, const std::vector<NamedTable>& mods, Prefer prefer) {
    Combined result{base, {}};
    for (int row = 0; row < kWeaponCount; ++row)
        for (std::size_t field = 0; field < Fields().size(); ++field) {
            const Value was = FieldValue(base, row, field);
            Conflict conflict{row, field, was, {}};
            int first = -1, last = -1;
            bool differ = false;
            for (const NamedTable& mod : mods) {
                const Value value = FieldValue(mod.table, row, field);
                conflict.wants.push_back({mod.source, was, value});
                if (value == was) continue;
                const int at = static_cast<int>(conflict.wants.size()) - 1;
                if (first >= 0 && value != conflict.wants[first].to) differ = true;
                if (first < 0) first = at;
                last = at;
            }
            if (first < 0) continue;
            if (differ) {
                if (prefer != Prefer::kNone) conflict.taken = prefer == Prefer::kEarlier ? first : last;
                result.conflicts.push_back(conflict);
                if (conflict.taken < 0) continue;
            }
            SetFieldValue(result.table, row, field, conflict.wants[differ ? conflict.taken : first].to);
        }
    return result;
}

std::string ConflictLine(const Conflict& conflict, const Table& named, const std::string& has_source, bool show_from) {
    if (conflict.other_weapon)
        return "row " + std::to_string(conflict.row) + ": the change set " + conflict.wants[0].source + " is for " +
               Quoted(NameText(conflict.wants[0].from.name, NameCoding::kWindows1252)) + ", " + has_source + " has " +
               Quoted(NameText(conflict.has.name, NameCoding::kWindows1252));
    const Column& field = Fields()[conflict.field];
    std::string line = WeaponLabel(named, conflict.row) + ": " + field.name + ": " + has_source + " has " +
                       ValueText(field, conflict.has);
    for (const Want& want : conflict.wants) {
        line += ", " + want.source + " ";
        if (show_from) line += ValueText(field, want.from) + " -> ";
        line += ValueText(field, want.to);
    }
    if (conflict.taken >= 0) line += "; took " + conflict.wants[conflict.taken].source;
    return line;
}
