// The change set: its properties over random tables, the conflict rules of
// apply and merge, and the reader's problems with their exact messages; the
// JSON of tables and change sets over the same random tables, and the JSON
// readers' numbers, bounds and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "cells.h"
#include "change_set_csv.h"
#include "change_set_json.h"
#include "table_codec.h"
#include "table_fixture.h"
#include "table_json.h"

namespace {

// 16 bytes, from a literal of 16 characters.
Value NameOf(const char (&bytes)[kNameSize + 1]) {
    // Copies exactly kNameSize bytes and drops the literal's terminating NUL, so embedded NULs and
    // the bytes after them stay as written.
    Value value;
    std::memcpy(value.name, bytes, kNameSize);
    return value;
}

// Linear search of Fields() by name; an unknown name adds a non-fatal failure and returns 0, so
// the test goes on with field 0.
std::size_t FieldNamed(const std::string& name) {
    for (std::size_t i = 0; i < Fields().size(); ++i)
        if (Fields()[i].name == name) return i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Draws from a seeded mt19937, so each test gets the same tables on every run and a failing round
// can be reproduced from its seed and round.
class RandomTables {
public:
    explicit RandomTables(unsigned seed) : random_(seed) {}

    // Any value the field can hold once a table is decoded.
    Value AnyValue(std::size_t field) {
        // Numbers are drawn uniformly over the kind's Range, both ends included, so the extreme
        // values of each column can occur.
        const Column& column = Fields()[field];
        if (column.kind != ColumnKind::kName) {
            Range range = NumberRange(column.kind);
            return NumberValue(std::uniform_int_distribution<int>(range.min, range.max)(random_));
        }
        // Bytes CSV must quote, NULs and bytes past ASCII, in any place.
        const char bytes[] = {'a', 'Z', ',', '"', '\n', ' ', '\0', '\0', '\0', '\xFF', '\xE9'};
        Value name;
        // Each of the 16 bytes is drawn from the eleven above, three of which are NUL, so NULs
        // fall inside names as well as at their end.
        for (char& c : name.name) c = bytes[Below(sizeof bytes)];
        // Half the time the name is zeroed from a random position to its end; position 0 empties
        // it entirely.
        if (Below(2)) std::fill(name.name + Below(kNameSize), name.name + kNameSize, '\0');
        return name;
    }

    Table AnyTable() {
        // Every field of every row is set through SetFieldValue, so the table holds only what
        // those setters store.
        Table table;
        for (int row = 0; row < kWeaponCount; ++row)
            for (std::size_t field = 0; field < Fields().size(); ++field)
                SetFieldValue(table, row, field, AnyValue(field));
        return table;
    }

    // `table` with about one field in `one_in` given another value.
    Table Changed(Table table, int one_in) {
        // Each field changes with chance 1/one_in: every field when one_in is 1, about one in
        // forty when it is 40.
        for (int row = 0; row < kWeaponCount; ++row)
            for (std::size_t field = 0; field < Fields().size(); ++field)
                if (Below(one_in) == 0) SetFieldValue(table, row, field, Other(FieldValue(table, row, field), field));
        return table;
    }

    Value Other(const Value& value, std::size_t field) {
        // Redraws until the value differs from the given one; the loop ends only if the field can
        // hold at least two values.
        for (;;)
            if (Value other = AnyValue(field); other != value) return other;
    }

    // Uniform over 0..n-1; n must be at least 1, since n - 1 on zero wraps to the largest size_t.
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

// The change set of a to b, written and read back as apply reads it.
ChangeSet Published(const Table& a, const Table& b) {
    ChangeSet read;
    // Goes through the CSV writer and reader rather than using Changes directly, so the tests
    // apply what a saved file gives back.
    const std::string csv = ChangeSetCsv(Changes(a, b), a);
    const CsvLoad load = ReadChangeSetCsv(csv, "changes.csv", read);
    // Any problem or note means the writer wrote something its own reader doesn't take back as it
    // was; the CSV is printed to show it.
    EXPECT_TRUE(load.problems.empty() && load.notes.empty()) << csv;
    return read;
}

// Any value a field holds, names with NULs and bytes past ASCII anywhere,
// comes back from the Weapons.dat the table is saved as.
TEST(ChangeSet, EveryTableComesBackFromItsWeaponsDat) {
    // Fifty random tables with seed 16; each round checks the encoded string both as a valid image
    // and as a decode equal to the table.
    RandomTables random(16);
    for (int round = 0; round < 50; ++round) {
        const Table table = random.AnyTable();
        const std::string image = EncodedTable(table);
        // Checked first so a malformed image fails here, before DecodedTable is asked to read it.
        ASSERT_TRUE(IsValidWeaponsImage(reinterpret_cast<const unsigned char*>(image.data()), image.size()))
            << "round " << round;
        ASSERT_EQ(table, DecodedTable(reinterpret_cast<const unsigned char*>(image.data()))) << "round " << round;
    }
}

TEST(ChangeSet, ApplyingThePublishedDiffGivesTheOtherTableOnceAndTwice) {
    RandomTables random(1);
    for (int round = 0; round < 200; ++round) {
        const Table a = random.AnyTable();
        // The change rate cycles with the round, 1 + round % 40, from every field changed to about
        // one in forty.
        const Table b = random.Changed(a, 1 + round % 40);
        const std::vector<NamedChangeSet> sets = {{"changes.csv", Published(a, b)}};
        const Combined once = Apply(a, sets);
        ASSERT_TRUE(once.conflicts.empty()) << "round " << round;
        ASSERT_EQ(b, once.table) << "round " << round;
        // Applying the same sets to the result must change nothing and raise no conflict, since
        // each field already holds its change's to value.
        const Combined twice = Apply(once.table, sets);
        ASSERT_TRUE(twice.conflicts.empty()) << "round " << round;
        ASSERT_EQ(b, twice.table) << "round " << round;
    }
}

TEST(ChangeSet, MergingAModWithTheBaseGivesTheMod) {
    RandomTables random(2);
    for (int round = 0; round < 100; ++round) {
        const Table base = random.AnyTable();
        const Table mod = random.Changed(base, 1 + round % 30);
        // Both orders: the base listed as a mod changes nothing, so it must neither conflict with
        // the mod nor mask it, whichever comes first.
        for (const auto& mods : {std::vector<NamedTable>{{"base", base}, {"mod", mod}},
                                 std::vector<NamedTable>{{"mod", mod}, {"base", base}}}) {
            const Combined merged = Merge(base, mods, Prefer::kNone);
            ASSERT_TRUE(merged.conflicts.empty());
            ASSERT_EQ(mod, merged.table);
        }
    }
}

// Fields only one mod changes, or both to the same value, merge to their
// union; each field both change differently is one conflict. (The name
// merges as its text and its tail: MergeTakesTheNameAsTextAndTail.)
TEST(ChangeSet, ModsMergeToTheirUnionWithEachDifferingFieldListedOnce) {
    RandomTables random(3);
    for (int round = 0; round < 100; ++round) {
        const Table base = random.AnyTable();
        // a and b are the two mods; expected tracks what a conflict-free merge should give, before
        // conflicting fields are reset to base below.
        Table a = base, b = base, expected = base;
        std::set<std::pair<int, std::size_t>> differing;
        for (int row = 0; row < kWeaponCount; ++row)
            for (std::size_t field = 0; field < Fields().size(); ++field) {
                if (field == NameField()) continue;
                const Value was = FieldValue(base, row, field);
                const Value value = random.Other(was, field);
                auto set = [&](std::initializer_list<Table*> tables, const Value& to) {
                    for (Table* table : tables) SetFieldValue(*table, row, field, to);
                };
                // Below(8) has eight outcomes but four cases: a alone, b alone, both alike, both
                // differently; outcomes 4 to 7 leave the field as in base in all three tables, so
                // about half the fields are untouched.
                switch (random.Below(8)) {
                case 0: set({&expected, &a}, value); break;
                case 1: set({&expected, &b}, value); break;
                case 2: set({&expected, &a, &b}, value); break;
                case 3: {
                    set({&a}, value);
                    // b's value is drawn to differ from a's, and drawn once more when it equals
                    // base's, so b usually changes the field as well.
                    Value other = random.Other(value, field);
                    if (other == was) other = random.Other(value, field);
                    set({&b}, other);
                    if (other != was) differing.insert({row, field});
                    break;
                }
                }
            }
        const Combined merged = Merge(base, {{"a", a}, {"b", b}}, Prefer::kNone);
        std::set<std::pair<int, std::size_t>> listed;
        // Each conflict must be listed once, and the merged table keeps base's value at each
        // conflicting field, so expected is reset there before the comparison.
        for (const Conflict& conflict : merged.conflicts) {
            EXPECT_TRUE(listed.insert({conflict.row, conflict.field}).second) << "listed twice";
            SetFieldValue(expected, conflict.row, conflict.field, FieldValue(base, conflict.row, conflict.field));
        }
        // The listed set must equal the recorded differing set exactly: no conflict missed and
        // none invented.
        ASSERT_EQ(differing, listed) << "round " << round;
        ASSERT_EQ(expected, merged.table) << "round " << round;
    }
}

// Marks an expected conflict; it lies outside damage's 0..65535, so it can't be mistaken for a
// value.
constexpr int kConflict = -1;

// Row 3's damage in FILE and the change sets' wants for it.
struct ApplyCase {
    const char* what;
    int has;
    std::vector<std::pair<int, int>> wants;  // from, to; one change set each
    int gives;                               // or kConflict
};

TEST(ChangeSet, ApplyConflictRules) {
    // Apply judges every set against FILE's own value, not against what earlier sets did, which is
    // why a chain of 100 -> 200 and 200 -> 300 conflicts.
    const ApplyCase cases[] = {
        {"from becomes to", 100, {{100, 200}}, 200},
        {"already to is left", 200, {{100, 200}}, 200},
        {"anything else conflicts", 150, {{100, 200}}, kConflict},
        {"two sets, the same change", 100, {{100, 200}, {100, 200}}, 200},
        {"two sets, the same to from different froms, already to", 200, {{100, 200}, {50, 200}}, 200},
        {"two sets, different tos", 100, {{100, 200}, {100, 300}}, kConflict},
        {"one set fits, the other doesn't", 100, {{100, 200}, {70, 200}}, kConflict},
        {"a chain is two different tos", 100, {{100, 200}, {200, 300}}, kConflict},
        {"no change set touches it", 100, {}, 100},
    };
    const std::size_t damage = FieldNamed("damage");
    // One random table serves all cases; only row 3's damage is reset per case, and Apply leaves
    // file as it is.
    Table file = RandomTables(4).AnyTable();
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetFieldValue(file, 3, damage, NumberValue(c.has));
        std::vector<NamedChangeSet> sets;
        // Each want becomes its own set of one change, named set1.csv, set2.csv and so on in
        // order.
        for (const auto& [from, to] : c.wants)
            sets.push_back(
                {"set" + std::to_string(sets.size() + 1) + ".csv", {{3, damage, NumberValue(from), NumberValue(to)}}});
        const Combined applied = Apply(file, sets);
        // On a conflict the field keeps FILE's value, so the expected value falls back to has.
        EXPECT_EQ(NumberValue(c.gives != kConflict ? c.gives : c.has), FieldValue(applied.table, 3, damage));
        EXPECT_EQ(c.gives != kConflict ? 0u : 1u, applied.conflicts.size());
        // Every other field of every row must come through unchanged.
        for (int row = 0; row < kWeaponCount; ++row)
            for (std::size_t field = 0; field < Fields().size(); ++field)
                if (row != 3 || field != damage) {
                    EXPECT_EQ(FieldValue(file, row, field), FieldValue(applied.table, row, field));
                }
    }
}

TEST(ChangeSet, MergeConflictRulesAndPreference) {
    const struct {
        const char* what;
        std::vector<int> mods;  // row 3's damage in each; the base has 100
        int none;               // the result, or kConflict
        int earlier;
        int later;
    } cases[] = {
        {"no mod changes it", {100, 100}, 100, 100, 100},
        {"one mod changes it", {100, 200}, 200, 200, 200},
        {"both the same", {200, 200}, 200, 200, 200},
        {"both differently", {200, 300}, kConflict, 200, 300},
        {"three, one unchanged between", {200, 100, 300}, kConflict, 200, 300},
        {"three, the last unchanged", {200, 300, 100}, kConflict, 200, 300},
    };
    const std::size_t damage = FieldNamed("damage");
    // A random base with row 3's damage fixed at 100, the value every case is measured against.
    const Table base = [&] {
        Table table = RandomTables(5).AnyTable();
        SetFieldValue(table, 3, damage, NumberValue(100));
        return table;
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NamedTable> mods;
        for (int value : c.mods) {
            // Each mod is a copy of the base with only row 3's damage replaced, so any conflict
            // can only be on that field.
            mods.push_back({"mod" + std::to_string(mods.size() + 1) + ".dat", base});
            SetFieldValue(mods.back().table, 3, damage, NumberValue(value));
        }
        const std::pair<Prefer, int> outcomes[] = {
            {Prefer::kNone, c.none}, {Prefer::kEarlier, c.earlier}, {Prefer::kLater, c.later}};
        // Earlier and later choose among the mods that changed the field: for {200, 100, 300} they
        // give 200 and 300, the unchanged mod being passed over.
        for (const auto& [prefer, gives] : outcomes) {
            const Combined merged = Merge(base, mods, prefer);
            // With kNone a conflicting field keeps the base's 100.
            EXPECT_EQ(NumberValue(gives != kConflict ? gives : 100), FieldValue(merged.table, 3, damage));
            // The conflict count follows c.none for every preference: a preference picks the value
            // but the conflict is still reported.
            EXPECT_EQ(c.none != kConflict ? 0u : 1u, merged.conflicts.size());
        }
    }
}

// Row 1's name in the base, and renames of it: keeping the tail as the
// editor does, with the tail zeroed, with only the tail changed.
const Value kGunB7 = NameOf("Gun B7\0bbbbbbbbb");
const Value kLaserKept = NameOf("Laser\0\0bbbbbbbbb");
const Value kLaserZeroed = NameOf("Laser\0\0\0\0\0\0\0\0\0\0\0");
const Value kLaserOtherTail = NameOf("Laser\0\0ccccccccc");
const Value kSniperKept = NameOf("Sniper\0bbbbbbbbb");
const Value kTailChanged = NameOf("Gun B7\0ccccccccc");

// The name merges as two fields, its text and its tail: mods that agree on
// the text don't conflict over it, and a tail changed by one mod is taken.
TEST(ChangeSet, MergeTakesTheNameAsTextAndTail) {
    // In "both rename alike, one zeroing the tail" the texts agree and only one mod changes the
    // tail, so the zeroed tail is taken without conflict.
    const struct {
        const char* what;
        std::vector<Value> mods;
        Value none, later;                 // the result
        std::vector<std::string> columns;  // of the conflicts
    } cases[] = {
        {"both rename alike, one zeroing the tail", {kLaserZeroed, kLaserKept}, kLaserZeroed, kLaserZeroed, {}},
        {"both rename alike", {kLaserKept, kLaserKept}, kLaserKept, kLaserKept, {}},
        {"one renames, one changes the tail",
         {kSniperKept, kTailChanged},
         NameOf("Sniper\0ccccccccc"),
         NameOf("Sniper\0ccccccccc"),
         {}},
        {"one renames, the other leaves it", {kGunB7, kLaserZeroed}, kLaserZeroed, kLaserZeroed, {}},
        {"two texts", {kLaserKept, kSniperKept}, kGunB7, kSniperKept, {"name"}},
        {"one text, two tails", {kLaserZeroed, kLaserOtherTail}, kLaserKept, kLaserOtherTail, {"name_bytes"}},
        {"one renames, two tails", {kLaserZeroed, kTailChanged}, kLaserKept, kLaserOtherTail, {"name_bytes"}},
        {"two texts and two tails",
         {kLaserZeroed, NameOf("Sniper\0ccccccccc")},
         kGunB7,
         NameOf("Sniper\0ccccccccc"),
         {"name", "name_bytes"}},
    };
    Table base = RandomTables(8).AnyTable();
    // Row 1's name is set to kGunB7 so every case measures against the same text and tail.
    SetFieldValue(base, 1, NameField(), kGunB7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NamedTable> mods;
        for (const Value& name : c.mods) {
            mods.push_back({"mod" + std::to_string(mods.size() + 1) + ".dat", base});
            SetFieldValue(mods.back().table, 1, NameField(), name);
        }
        // Only kNone and kLater are checked; with kNone a conflicting part keeps base's, so "two
        // texts" gives kGunB7, while kLater takes the later mod's part.
        for (const auto& [prefer, gives] : {std::pair{Prefer::kNone, c.none}, std::pair{Prefer::kLater, c.later}}) {
            const Combined merged = Merge(base, mods, prefer);
            // Compared as hex so a mismatch shows every byte, tail included.
            EXPECT_EQ(HexBytes(gives.name), HexBytes(merged.table.name[1]));
            std::vector<std::string> columns;
            // conflict.bytes marks a tail conflict; the list is compared in order, so a text
            // conflict must come before a tail conflict of the same row.
            for (const Conflict& conflict : merged.conflicts) columns.push_back(conflict.bytes ? "name_bytes" : "name");
            EXPECT_EQ(c.columns, columns);
        }
    }
}

TEST(ChangeSet, ConflictLinesNameTheFieldAndEveryValue) {
    Table base = RandomTables(6).AnyTable();
    SetFieldValue(base, 3, NameField(), NameOf("Gun D21\0ddddddd\0"));
    SetFieldValue(base, 3, FieldNamed("damage"), NumberValue(100));
    // a and b change row 3's damage and name differently, in both the text and the tail, while c
    // stays equal to base.
    Table a = base, b = base, c = base;
    SetFieldValue(a, 3, FieldNamed("damage"), NumberValue(200));
    SetFieldValue(b, 3, FieldNamed("damage"), NumberValue(300));
    SetFieldValue(a, 3, NameField(), NameOf("Gun D22\0\0\0\0\0\0\0\0\0"));
    SetFieldValue(b, 3, NameField(), NameOf("Gun\0D21\0eeeeeee\0"));
    // c changes no field of row 3, so no line names it.
    const Combined merged = Merge(base, {{"a.dat", a}, {"c.dat", c}, {"b.dat", b}}, Prefer::kLater);
    // Three conflicts, in order: the name's text, its tail, then damage.
    ASSERT_EQ(3u, merged.conflicts.size());
    // A merge line gives the base's value and each changing mod's, then the file preferred under
    // kLater; a name shown as text stops at its first NUL, so b.dat's shows as Gun.
    EXPECT_EQ("row 3 \"Gun D21\": name: base.dat has \"Gun D21\", a.dat \"Gun D22\", b.dat \"Gun\"; took b.dat",
              ConflictLine(merged.conflicts[0], base, "base.dat", false));
    // The tail conflict shows all 16 bytes of each name in hex, NULs included.
    EXPECT_EQ(
        "row 3 \"Gun D21\": name_bytes: base.dat has 47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 00, a.dat "
        "47 75 6E 20 44 32 32 00 00 00 00 00 00 00 00 00, b.dat 47 75 6E 00 44 32 31 00 65 65 65 65 65 65 65 00; "
        "took b.dat",
        ConflictLine(merged.conflicts[1], base, "base.dat", false));
    EXPECT_EQ("row 3 \"Gun D21\": damage: base.dat has 100, a.dat 200, b.dat 300; took b.dat",
              ConflictLine(merged.conflicts[2], base, "base.dat", false));
    // An apply line shows FILE's value and each set's from -> to, the form the final true argument
    // selects.
    const Combined applied =
        Apply(base, {{"x.csv", {{3, FieldNamed("damage"), NumberValue(90), NumberValue(200)}}},
                     {"y.csv", {{3, NameField(), NameOf("Gun B7\0\0\0\0\0\0\0\0\0\0"), kSniperKept, {}, true}}}});
    ASSERT_EQ(2u, applied.conflicts.size());
    EXPECT_EQ("row 3 \"Gun D21\": name: FILE has \"Gun D21\", y.csv \"Gun B7\" -> \"Sniper\"",
              ConflictLine(applied.conflicts[0], base, "FILE", true));
    EXPECT_EQ("row 3 \"Gun D21\": damage: FILE has 100, x.csv 90 -> 200",
              ConflictLine(applied.conflicts[1], base, "FILE", true));
}

TEST(ChangeSet, CsvFormOfEachKindOfField) {
    // Only rows 3, 4 and 5 are touched below, and row 5's names are set equal in both tables.
    Table a = RandomTables(7).AnyTable(), b = a;
    const Value plain = NameOf("Gun D21\0\0\0\0\0\0\0\0\0");
    SetFieldValue(a, 3, NameField(), plain);
    SetFieldValue(b, 3, NameField(), NameOf("Gun, \"D\"\0\0\0\0\0\0\0\0"));
    SetFieldValue(a, 4, NameField(), plain);
    SetFieldValue(b, 4, NameField(), NameOf("Gun D21\0x\0\0\0\0\0\0\0"));
    SetFieldValue(a, 5, NameField(), NameOf("SixteenCharsLong"));
    SetFieldValue(b, 5, NameField(), NameOf("SixteenCharsLong"));
    SetFieldValue(a, 5, FieldNamed("id"), NumberValue(-3));
    SetFieldValue(b, 5, FieldNamed("id"), NumberValue(127));
    SetFieldValue(a, 5, FieldNamed("val14"), NumberValue(0));
    SetFieldValue(b, 5, FieldNamed("val14"), NumberValue(255));
    // A name whose tail is all NUL in both tables is written as text, quoted with doubled quotes
    // when it holds a comma or quote; a change in the tail goes to name_bytes as 16 hex bytes. Row
    // 5's equal names give no line, and a name of all 16 characters is written whole.
    EXPECT_EQ(
        "row,weapon,column,from,to\n"
        "3,Gun D21,name,Gun D21,\"Gun, \"\"D\"\"\"\n"
        "4,Gun D21,name_bytes,47 75 6E 20 44 32 31 00 00 00 00 00 00 00 00 00,"
        "47 75 6E 20 44 32 31 00 78 00 00 00 00 00 00 00\n"
        "5,SixteenCharsLong,id,-3,127\n"
        "5,SixteenCharsLong,val14,0,255\n",
        ChangeSetCsv(Changes(a, b), a));
}

TEST(ChangeSet, ReaderReportsEveryProblemExactly) {
    const std::string header = "row,weapon,column,from,to\n";
    const std::string hex = "47 75 6E 00 00 00 00 00 00 00 00 00 00 00 00 00";
    // Each message starts with the file and, past the header, the line; the row is named only once
    // it has been read, so a bad row has no row prefix.
    const struct {
        const char* what;
        std::string csv;
        std::vector<std::string> problems;
    } cases[] = {
        {"an empty file", "", {"c.csv: no header line: the file is empty"}},
        {"a header renamed", "row,weapon,field,from,to\n", {"c.csv:1: the column column is missing"}},
        {"a header column missing", "row,weapon,column,from\n", {"c.csv:1: the column to is missing"}},
        {"a row past the last",
         header + "26,x,damage,1,2\n",
         {"c.csv:2: column row: expected a whole number in 0..25, got \"26\""}},
        {"a row not a number",
         header + "-1,x,damage,1,2\n",
         {"c.csv:2: column row: expected a whole number in 0..25, got \"-1\""}},
        {"no such column",
         header + "3,x,dmg,1,2\n",
         {"c.csv:2: row 3: column column: no such column: \"dmg\"; the grid's \"Dmg\" column is unkn0"}},
        {"the row column",
         header + "3,x,Row,1,2\n",
         {"c.csv:2: row 3: column column: row is the weapon's slot, not a field: \"Row\""}},
        {"an empty row",
         header + " ,x,damage,1,2\n",
         {"c.csv:2: column row: the cell is empty, expected a whole number in 0..25"}},
        {"both values bad",
         header + "3,x,damage,-1,65536\n",
         {"c.csv:2: row 3: column from: expected a whole number in 0..65535, got \"-1\"",
          "c.csv:2: row 3: column to: expected a whole number in 0..65535, got \"65536\""}},
        {"an ID out of range",
         header + "3,x,id,1,128\n",
         {"c.csv:2: row 3: column to: expected a whole number in -128..127, got \"128\""}},
        {"a name too long",
         header + "3,x,name,a,SeventeenCharLong\n",
         {"c.csv:2: row 3: column to: a name has at most 16 characters, got 17: \"SeventeenCharLong\""}},
        {"a name a program couldn't read",
         header + "3,x,name,a,Gun \xEF\xBF\xBD\n",
         {"c.csv:2: row 3: column to: \"Gun \xEF\xBF\xBD\" holds U+FFFD, the mark a program leaves where it "
          "couldn't read a character: type the name again"}},
        {"name bytes short",
         header + "3,x,name_bytes," + hex + ",47 75\n",
         {"c.csv:2: row 3: column to: expected 16 bytes in hex or nothing, got \"47 75\""}},
        {"a field missing", header + "3,x,damage,1\n", {"c.csv:2: expected 5 fields, got 4"}},
        {"a bad quote",
         header + "3,x\"y,damage,1,2\n",
         {"c.csv:2: column weapon: a quote inside a field that isn't quoted"}},
        {"one field twice",
         header + "3,x,damage,1,2\n3,x,damage,1,3\n",
         {"c.csv:3: row 3: column damage: changed on line 2 already"}},
        {"the name twice, in both forms",
         header + "3,x,name,Gun,Gun2\n3,x,name_bytes," + hex + "," + hex + "\n",
         {"c.csv:3: row 3: column name: changed on line 2 already"}},
        {"all of them, in file order",
         header + "30,x,damage,1,2\n3,x,ammo,x,2\n3,x,dmg,1,2\n",
         {"c.csv:2: column row: expected a whole number in 0..25, got \"30\"",
          "c.csv:3: row 3: column from: expected a whole number in 0..65535, got \"x\"",
          "c.csv:4: row 3: column column: no such column: \"dmg\"; the grid's \"Dmg\" column is unkn0"}},
    };
    // A bad line doesn't stop the reader: "all of them, in file order" expects one problem from
    // each of three lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeSet changes;
        std::string listed;
        // Problems are joined one per line so a mismatch shows both lists whole, their order
        // included.
        for (const std::string& problem : ReadChangeSetCsv(c.csv, "c.csv", changes).problems) listed += problem + "\n";
        std::string expected;
        for (const std::string& problem : c.problems) expected += problem + "\n";
        EXPECT_EQ(expected, listed);
    }
}

TEST(ChangeSet, ReaderTakesWhatASpreadsheetMayDo) {
    ChangeSet changes;
    // A capitalized header, CRLF line ends, a blank line and a quoted number are all taken.
    EXPECT_TRUE(
        ReadChangeSetCsv("Row,Weapon,Column,From,To\r\n\r\n3,x,Damage,\"1\",2\r\n", "c.csv", changes).problems.empty());
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ(3, changes[0].row);
    EXPECT_EQ(FieldNamed("damage"), changes[0].field);
    EXPECT_EQ(NumberValue(1), changes[0].from);
    EXPECT_EQ(NumberValue(2), changes[0].to);
    // A header alone is a valid empty set, and the read replaces what changes held before.
    EXPECT_TRUE(ReadChangeSetCsv("row,weapon,column,from,to\n", "c.csv", changes).problems.empty());
    EXPECT_TRUE(changes.empty());

    // Saved as Windows-1252, as Excel's plain CSV is: read as load reads it.
    const CsvLoad load =
        ReadChangeSetCsv("\xEF\xBB\xBFrow,weapon,column,from,to\n3,x,name,Gun,\xC9p\xE9\x65\n", "c.csv", changes);
    EXPECT_TRUE(load.problems.empty());
    ASSERT_EQ(1u, load.notes.size());
    EXPECT_EQ("c.csv:2: not UTF-8, so the file is read as Windows-1252", load.notes[0]);
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ(NameOf("\xC9p\xE9\x65\0\0\0\0\0\0\0\0\0\0\0\0"), changes[0].to);
}

}  // namespace

// Every byte of a name, NULs and what follows them included, and every
// number of its range, through JSON and back; a change set's JSON is read as
// its CSV is, renames by text and changes of the tail alike, and applied it
// is the other table.
TEST(Json, TablesAndChangeSetsComeBackAsTheyWere) {
    // Seed 30; each round checks a table through JSON and back, then the JSON change set of a to b
    // against the CSV one and by applying it.
    RandomTables random(30);
    int renames = 0, tails = 0;
    for (int round = 0; round < 100; ++round) {
        const Table a = random.AnyTable();
        const std::string json = DumpTableJson(a);
        Table read;
        const CsvLoad load = LoadTableJson(json, "a.json", read);
        ASSERT_TRUE(load.problems.empty() && load.notes.empty()) << json;
        ASSERT_EQ(a, read) << json;

        // Random changes first; the loop below then renames every seventh row, starting at round %
        // 7, by its text alone.
        Table b = random.Changed(a, 1 + round % 40);
        // Renamed as the editor renames, the tail kept.
        for (int row = round % 7; row < kWeaponCount; row += 7)
            PutNameText(b.name[row], NameTextOf(random.AnyValue(NameField()).name));
        const std::string changes = ChangeSetJson(Changes(a, b), a);
        ChangeSet published;
        const CsvLoad set = ReadChangeSetJson(changes, "changes.json", published);
        ASSERT_TRUE(set.problems.empty() && set.notes.empty()) << changes;
        // The same change set through CSV, the reference the JSON reading must match change by
        // change.
        const ChangeSet from_csv = Published(a, b);
        ASSERT_EQ(from_csv.size(), published.size()) << changes;
        for (std::size_t i = 0; i < published.size(); ++i) {
            // Compared member by member in order, weapon and text included, so JSON and CSV read
            // renames and tail changes alike.
            const Change &j = published[i], &c = from_csv[i];
            ASSERT_TRUE(std::tie(j.row, j.field, j.from, j.to, j.weapon, j.text) ==
                        std::tie(c.row, c.field, c.from, c.to, c.weapon, c.text))
                << changes;
            // Counted so the test can check that both kinds of name change occurred over the
            // hundred rounds.
            if (j.field == NameField()) ++(j.text ? renames : tails);
        }
        const Combined applied = Apply(a, {{"changes.json", published}});
        ASSERT_TRUE(applied.conflicts.empty()) << changes;
        ASSERT_EQ(b, applied.table) << changes;
    }
    EXPECT_GT(renames, 0);
    EXPECT_GT(tails, 0);
}

TEST(Json, ToldFromACsvOrAWeaponsDatByItsFirstCharacter) {
    using namespace std::string_literals;
    // Leading whitespace and a UTF-8 BOM are skipped before the first character is judged; UTF-16
    // needs its byte order mark and then whole code units, and every case taken as JSON starts
    // with a brace or bracket.
    const std::pair<std::string, bool> cases[] = {
        {"{\"weapons\": []}", true},
        {" \r\n\t[1]", true},
        {"\xEF\xBB\xBF{", true},
        {"\xFF\xFE \0{\0"s, true},   // UTF-16 little-endian, as PowerShell writes it
        {"\xFE\xFF\0\n\0["s, true},  // and big-endian
        {"", false},
        {"   ", false},
        {"row,id,name\n", false},
        {"sep=;\n", false},
        {"\x04\0\x1A\0{"s, false},  // a Weapons.dat's header
        {"\xFF\xFEr\0o\0w\0"s, false},
        {"\xFF\xFE{"s, false},  // half a code unit
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(json, LooksLikeJson(text)) << Quoted(text);
}

namespace {

// `text` with its one `from` as `to`.
std::string With(std::string text, const std::string& from, const std::string& to) {
    // from must occur exactly once: the two expectations fail the test otherwise, and when it is
    // absent the text comes back unchanged.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A table whose row 3 alone has a damage and an ID, as dump --json writes it.
Table MarkedTable() {
    // Table{} starts all zero, so in the dump only row 3 holds 12345 and 99, and With can replace
    // them without touching any other weapon.
    Table table{};
    NumberCell(table, 3, ColumnOfKind(ColumnKind::kId)) = 99;
    NumberCell(table, 3, Columns()[ColumnNamed("damage")]) = 12345;
    return table;
}
// Written with the dump's own spacing, which With needs in order to find it.
const std::string kDamage = "\"damage\": 12345";

// `document` with `members` first in its top object.
std::string Top(const std::string& document, const std::string& members) {
    // Drops the document's opening brace and puts members before the rest; the document must start
    // with '{' and hold at least one member for the comma to be valid JSON.
    return "{" + members + "," + document.substr(1);
}

// The change set of row 3's damage from 0 to 12345, as diff --json writes it.
std::string MarkedChanges() {
    // The diff from an all-zero table holds only row 3's damage, 0 to 12345, so kTo occurs once.
    Table table{};
    NumberCell(table, 3, Columns()[ColumnNamed("damage")]) = 12345;
    return ChangeSetJson(Changes(Table{}, table), Table{});
}
const std::string kTo = "\"to\": 12345";

enum class Reader { kTable, kChanges };

CsvLoad ReadAs(Reader reader, const std::string& text) {
    Table table;
    ChangeSet changes;
    // Both readers are given t.json as the file name, so the expected messages share that prefix.
    return reader == Reader::kTable ? LoadTableJson(text, "t.json", table) : ReadChangeSetJson(text, "t.json", changes);
}

}  // namespace

// A number is whole when its decimal digits say so, in any JSON form, and
// refused naming its field when they don't, when it is past a double or too
// long to judge; a message shows it as written, at most 60 characters of it.
TEST(Json, ANumberIsWholeByItsDecimalDigits) {
    const std::string document = DumpTableJson(MarkedTable());
    // Rounding through a double isn't enough: 2.9999999999999999 parses as 3.0 yet is refused, so
    // the decision rests on the decimal digits as written.
    const struct {
        std::string number;
        int stored;  // -1: refused
    } cases[] = {
        {"12345", 12345},
        {"12345.0", 12345},
        {"1.2345e4", 12345},
        {"1.2345E+4", 12345},
        {"123450e-1", 12345},
        {"12345.000000000000000000000000000", 12345},  // 33 characters
        {"0.12345e5", 12345},
        {"-0", 0},
        {"-0.0e-7", 0},
        {"0e999", 0},
        {"6.5535e4", 65535},
        {"2.9999999999999999", -1},   // 3 as a double
        {"1000.00000000000001", -1},  // 1000 as a double
        {"1.5", -1},
        {"1e-1", -1},
        {"65536", -1},
        {"6.5536e4", -1},
        {"-1", -1},
        {"-0.5", -1},
        {"18446744073709551616", -1},  // past 64 bits, a double
        {"1e400", -1},                 // past a double
        {"-1e999", -1},
        {"1" + std::string(400, '0'), -1},
        {"1." + std::string(100, '0'), -1},  // too long to judge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.substr(0, 80));
        Table table;
        // Only the damage literal is replaced, so any problem comes from that number.
        const CsvLoad load = LoadTableJson(With(document, kDamage, "\"damage\": " + c.number), "t.json", table);
        if (c.stored >= 0) {
            EXPECT_TRUE(load.problems.empty()) << load.problems[0];
            EXPECT_EQ(NumberCell(table, 3, Columns()[ColumnNamed("damage")]), c.stored);
            continue;
        }
        const std::string shown = Named(c.number);
        // The form the message shows stays within 100 characters, however long the number.
        EXPECT_LE(shown.size(), 100u);
        EXPECT_EQ(load.problems, std::vector<std::string>{
                                     "t.json: weapon 3: damage: expected a whole number in 0..65535, got " + shown});
    }
    // The same of a change set's, and of an ID's range.
    ChangeSet changes;
    // The change set reader keeps the same rule for its to member.
    EXPECT_EQ(ReadChangeSetJson(With(MarkedChanges(), kTo, "\"to\": 2.9999999999999999"), "c.json", changes).problems,
              std::vector<std::string>{"c.json: change 0: to: expected a whole number in 0..65535, got "
                                       "2.9999999999999999"});
    EXPECT_EQ(ReadChangeSetJson(With(MarkedChanges(), kTo, "\"to\": 1e400"), "c.json", changes).problems,
              std::vector<std::string>{"c.json: change 0: to: expected a whole number in 0..65535, got 1e400"});
    Table table;
    // -1.28e2 is -128, the least ID, so it is stored with no problem.
    EXPECT_EQ(LoadTableJson(With(document, "\"id\": 99", "\"id\": -1.28e2"), "t.json", table).problems,
              std::vector<std::string>{});
    EXPECT_EQ(NumberCell(table, 3, ColumnOfKind(ColumnKind::kId)), -128);
}

// Each bound of a document, just within it and just past it: past one the
// read stops there with one short message, whatever the document's size.
TEST(Json, ADocumentIsBoundedAsItIsRead) {
    const std::string table = DumpTableJson(MarkedTable());
    const std::string changes = MarkedChanges();
    // Joins count copies of each with commas, giving the members of a list.
    const auto repeated = [](const std::string& each, std::size_t count) {
        std::string text = each;
        for (std::size_t i = 1; i < count; ++i) text += "," + each;
        return text;
    };
    // depth opening brackets then as many closing: an array nested depth deep.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string keys;
    // Exactly 64 keys, k0 to k63, the most an object may have.
    for (int k = 0; k < 64; ++k) keys += (k ? ",\"k" : "\"k") + std::to_string(k) + "\": 0";
    // One MiB of A, far past the 60 characters a message quotes of a value.
    const std::string mib(std::size_t{1} << 20, 'A');
    // Past a bound the reader stops at once: 2^19 nested brackets and 300000 weapons give the same
    // single message as one step past the bound.
    const struct {
        Reader reader;
        std::string text;
        std::string problem;  // "" when read whole
    } cases[] = {
        // 8 levels: the top, an unknown key's 7 arrays.
        {Reader::kTable, Top(table, "\"x\": " + nested(7)), ""},
        {Reader::kTable, Top(table, "\"x\": " + nested(8)), "nested more than 8 levels deep"},
        {Reader::kTable, With(table, kDamage, "\"damage\": " + nested(6)), "weapon 3: nested more than 8 levels deep"},
        {Reader::kTable, nested(1 << 19), "nested more than 8 levels deep"},
        {Reader::kTable, "{\"weapons\": [" + repeated("{}", 27) + "]}", "more than 26 weapons: the table has 26"},
        {Reader::kTable, "{\"weapons\": [" + repeated("{}", 300000) + "]}", "more than 26 weapons: the table has 26"},
        {Reader::kChanges, "{\"changes\": [" + repeated("{}", 677) + "]}",
         "more than 676 changes: a change set has at most one for each column of each weapon"},
        {Reader::kTable, Top(table, "\"x\": {" + keys + "}"), ""},
        {Reader::kTable, Top(table, "\"x\": {" + keys + ", \"k64\": 0}"), "an object of more than 64 keys"},
        {Reader::kChanges, With(changes, kTo, kTo + ", " + keys), "change 0: an object of more than 64 keys"},
        // Whatever a message quotes of a value is cut.
        {Reader::kTable, "{\"weapons\": [{\"" + mib + "\": 0, \"" + mib + "\": 1}]}",
         "weapon 0: the key \"" + mib.substr(0, 60) + "\"\u2026 (1048576 characters) is given twice"},
        {Reader::kTable, "{\"weapons\": [\"" + mib + "\x01\"]}",
         "not JSON: parse error at line 1, column 1048591: syntax error while parsing value - invalid string: "
         "control character U+0001 (SOH) must be escaped to \\u0001; last read: '\"" +
             mib.substr(0, 59) + "'\u2026 (1048585 characters)"},
        {Reader::kTable, "{\"weapons\": [{\"damage\": " + std::string(1 << 20, '7') + "}]}",
         "weapon 0: damage: expected a whole number in 0..65535, got \"" + std::string(60, '7') +
             "\"\u2026 (1048576 characters)"},
        {Reader::kChanges, With(changes, "\"column\": \"damage\"", "\"column\": \"" + mib + "\""),
         "change 0: column: no such column: \"" + mib.substr(0, 60) + "\"\u2026 (1048576 characters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 100));
        const CsvLoad read = ReadAs(c.reader, c.text);
        // An empty problem means the text is read whole; otherwise exactly one message, prefixed
        // by t.json, is expected.
        if (c.problem.empty()) {
            EXPECT_TRUE(read.problems.empty()) << read.problems[0];
            continue;
        }
        EXPECT_EQ(read.problems, std::vector<std::string>{"t.json: " + c.problem});
        // Every message stays under 300 characters, even for megabyte inputs.
        for (const std::string& problem : read.problems) EXPECT_LT(problem.size(), 300u);
    }
    // Within the caps a hostile list is read, each problem said.
    const CsvLoad empties = ReadAs(Reader::kChanges, "{\"changes\": [" + repeated("{}", 676) + "]}");
    EXPECT_EQ(empties.problems.front(), "t.json: change 0: row: missing");
    EXPECT_EQ(empties.problems.back(), "\u2026 and 3280 more problems");
}

// A key given twice in one object is an error naming it, at any level; a key
// the reader doesn't know, at the top or in a weapon or a change, is named
// once in a note and its value ignored.
TEST(Json, AKeyTwiceIsAnErrorAndAnUnknownKeyANote) {
    const std::string table = DumpTableJson(MarkedTable());
    const std::string changes = MarkedChanges();
    const struct {
        Reader reader;
        std::string text;
        std::vector<std::string> problems;
        std::vector<std::string> notes;
    } cases[] = {
        {Reader::kTable,
         With(table, kDamage, kDamage + ", \"damage\": 1000"),
         {"t.json: weapon 3: the key \"damage\" is given twice"},
         {}},
        {Reader::kTable, Top(table, "\"weapons\": []"), {"t.json: the key \"weapons\" is given twice"}, {}},
        {Reader::kTable, Top(table, "\"x\": 1, \"x\": 2"), {"t.json: the key \"x\" is given twice"}, {}},
        {Reader::kTable,
         With(table, kDamage, kDamage + ", \"x\": {\"a\": [{\"b\": 1, \"b\": 1}]}"),
         {"t.json: weapon 3: the key \"b\" is given twice"},
         {}},
        {Reader::kTable,
         With(table, kDamage, "\"damage\": {\"a\": 1, \"a\": 1}"),
         {"t.json: weapon 3: the key \"a\" is given twice"},
         {}},
        {Reader::kChanges,
         With(changes, kTo, kTo + ", \"to\": 1000"),
         {"t.json: change 0: the key \"to\" is given twice"},
         {}},
        {Reader::kChanges, Top(changes, "\"changes\": []"), {"t.json: the key \"changes\" is given twice"}, {}},
        {Reader::kTable,
         With(Top(table, "\"meta\": {\"by\": 1}"), kDamage, kDamage + ", \"note\": \"x\""),
         {},
         {"t.json: the key \"meta\" is not one dump --json writes: ignored",
          "t.json: the key \"note\" is not one of the weapon table's columns: ignored"}},
        // A column's name in another case is no column's.
        {Reader::kTable,
         With(table, kDamage, "\"Damage\": 12345"),
         {"t.json: weapon 3: damage: missing"},
         {"t.json: the key \"Damage\" is not one of the weapon table's columns: ignored; did you mean damage?"}},
        {Reader::kChanges,
         With(Top(changes, "\"matched\": 1, \"by\": [1]"), kTo, kTo + ", \"why\": 2"),
         {},
         {"t.json: the key \"by\" is not one diff --json or edit --json writes: ignored",
          "t.json: the key \"why\" is not one of a change's (row, weapon, column, from, to): ignored"}},
    };
    // Problems and notes are each compared exactly and in order, so a duplicate key must yield no
    // note and an unknown key no problem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        const CsvLoad read = ReadAs(c.reader, c.text);
        EXPECT_EQ(read.problems, c.problems);
        EXPECT_EQ(read.notes, c.notes);
    }
}
