// Arbitrary bytes as a change set for weapons-dat apply, or as a patch sheet
// when its header isn't a change set's. Whatever the input, nothing crashes
// or reads past it; a change set that reads applies without conflict to the
// table that has each of its froms and weapons, and the change set of that
// table to the result, written and read back, is the same changes. A patch
// sheet that reads applies without conflict to the table it was read
// against, where its weapons are, and read against the result changes
// nothing more.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "change_set_csv.h"
#include "patch_sheet.h"

namespace {

bool InFileOrder(const Change& a, const Change& b) { return std::tie(a.row, a.field) < std::tie(b.row, b.field); }

bool Same(const Change& a, const Change& b) {
    return std::tie(a.row, a.field, a.from, a.to) == std::tie(b.row, b.field, b.from, b.to);
}

std::string_view NameText(const char (&name)[kNameSize]) { return {name, strnlen(name, kNameSize)}; }

void PatchSheet(std::string_view text) {
    Table table{};
    for (int row = 0; row < kWeaponCount; ++row) std::memcpy(table.name[row], "Gun", 3);
    ChangeSet changes;
    if (!ReadPatchSheetCsv(text, "fuzz.csv", table, changes).problems.empty()) return;
    for (const Change& change : changes) {
        if (change.from != FieldValue(table, change.row, change.field)) std::abort();
        if (change.weapon && NameText(change.weapon->name) != NameText(table.name[change.row])) return;
    }
    const Combined applied = Apply(table, {{"fuzz.csv", changes}});
    if (!applied.conflicts.empty()) std::abort();
    ChangeSet again;
    if (!ReadPatchSheetCsv(text, "again.csv", applied.table, again).problems.empty()) std::abort();
    for (const Change& change : again)
        if (change.from != change.to) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!IsChangeSetCsv(text)) return PatchSheet(text), 0;
    ChangeSet changes;
    if (!ReadChangeSetCsv(text, "fuzz.csv", changes).problems.empty()) return 0;
    // Any table will do for the fields no change names; each named row holds
    // the weapon the change set was made on.
    Table a{};
    for (const Change& change : changes)
        if (change.weapon) SetFieldValue(a, change.row, NameField(), *change.weapon);
    for (const Change& change : changes) SetFieldValue(a, change.row, change.field, change.from);
    // A rename from another name than its weapon's is a conflict by design.
    for (const Change& change : changes)
        if (change.weapon && std::string_view(a.name[change.row], strnlen(a.name[change.row], kNameSize)) !=
                                 std::string_view(change.weapon->name, strnlen(change.weapon->name, kNameSize)))
            return 0;
    const Combined applied = Apply(a, {{"fuzz.csv", changes}});
    if (!applied.conflicts.empty()) std::abort();

    ChangeSet expected;
    for (const Change& change : changes)
        if (change.from != change.to) expected.push_back(change);
    std::sort(expected.begin(), expected.end(), InFileOrder);
    ChangeSet again;
    const CsvLoad read = ReadChangeSetCsv(ChangeSetCsv(Changes(a, applied.table), a), "again.csv", again);
    if (!read.problems.empty() || !read.notes.empty()) std::abort();
    if (!std::equal(expected.begin(), expected.end(), again.begin(), again.end(), Same)) std::abort();
    return 0;
}
