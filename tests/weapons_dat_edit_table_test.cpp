// An edit made on a whole table in process: random tables and random edits
// against what the test reckons itself, in exact fractions, for every weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "edit_table.h"

namespace {

using Int = __int128;

// Euclid's algorithm on absolute values. Gcd(0, 0) is 0, and Made checks for that case before
// dividing by the result.
Int Gcd(Int a, Int b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// An exact number, and whether every step to it had at most 12 significant
// digits, so that the tool's taking of each result to 12 left it as it is.
struct Exact {
    // A fraction n/d. Made keeps d positive and in lowest terms, and Less relies on that; a
    // brace-built Exact{k} is k/1 with held true.
    Int n = 0, d = 1;
    bool held = true;
};

// Normalises sign, reduces, then checks the value is a terminating decimal of at most 12
// significant digits. For example, 3/8 has d = 2^3, so 3 * 1000 / 8 = 375 gives three digits and
// is held. 1/3 leaves rest = 3 and is not held.
Exact Made(Int n, Int d, bool held) {
    if (d < 0) n = -n, d = -d;
    const Int g = Gcd(n, d);
    // g is 0 only when both n and d are 0. For n = 0 and d > 0, g = d, which yields 0/1.
    Exact e{g ? n / g : 0, g ? d / g : 1, held};
    // Held in 12 digits: a terminating decimal of at most 12 of them.
    Int rest = e.d;
    int twos = 0, fives = 0;
    for (; rest % 2 == 0; rest /= 2) ++twos;
    for (; rest % 5 == 0; rest /= 5) ++fives;
    if (rest != 1) {
        e.held = false;
        return e;
    }
    Int digits = e.n < 0 ? -e.n : e.n;
    // Because d divides 10^max(twos, fives), this scaling makes the value an integer. For example,
    // 1/4 becomes 100 / 4 = 25, two digits.
    for (int i = 0; i < std::max(twos, fives); ++i) digits *= 10;
    digits /= e.d;
    while (digits != 0 && digits % 10 == 0) digits /= 10;
    int count = 0;
    for (; digits != 0; digits /= 10) ++count;
    e.held = e.held && count <= 12;
    return e;
}

// For negative values this is minus the ceiling of -n/d. For example, -7/2 gives -((7 + 1) / 2) =
// -4.
Int Floor(const Exact& e) { return e.n >= 0 ? e.n / e.d : -((-e.n + e.d - 1) / e.d); }
Int Ceil(const Exact& e) { return -Floor({-e.n, e.d}); }
// Halves away from zero.
Int Round(const Exact& e) { return e.n >= 0 ? Floor({2 * e.n + e.d, 2 * e.d}) : -Floor({-2 * e.n + e.d, 2 * e.d}); }
// Cross-multiplication keeps order only because both denominators are positive.
bool Less(const Exact& a, const Exact& b) { return a.n * b.d < b.n * a.d; }

// An expression as typed, and its worth on a weapon's values.
struct Formula {
    std::string text;
    // Evaluated per weapon on a table and row index.
    std::function<Exact(const Table&, int)> worth;
};

// Seeded mt19937, so every run draws the same tables and edits.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // n must be at least 1; the result lies in [0, n - 1].
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Only id, stat and byte columns are filled, each within its NumberRange; everything else
    // stays zero. Names are "W0" to "W9", so rows often share a name and name conditions can
    // match.
    Table RandomTable() {
        Table table{};
        for (int row = 0; row < kWeaponCount; ++row) {
            for (const Column& column : Columns())
                if (column.kind == ColumnKind::kId || column.kind == ColumnKind::kStat ||
                    column.kind == ColumnKind::kByte) {
                    const Range range = NumberRange(column.kind);
                    NumberCell(table, row, column) = std::uniform_int_distribution<int>(range.min, range.max)(random_);
                }
            std::snprintf(table.name[row], kNameSize, "W%d", Below(10));
        }
        return table;
    }

    // Any of the eight names, "row" included.
    const char* ColumnName() { return kColumns[Below(8)]; }

    Formula Expression(int depth) {
        // Past depth 2 only the three leaf cases can occur, which bounds recursion. Otherwise
        // cases 7 and 8 both fall to default (min/max).
        switch (depth > 2 ? Below(3) : Below(9)) {
        case 0: {
            // A literal with up to two decimals, exact as a fraction.
            const int whole = Below(300), hundredths = Below(3) ? 0 : Below(100);
            const std::string text =
                std::to_string(whole) + (hundredths ? "." + std::to_string(100 + hundredths).substr(1) : "");
            // For example, 12.05 is 1205/100, which reduces to 241/20.
            const Exact value = Made(Int(whole) * 100 + hundredths, 100, true);
            return {text, [value](const Table&, int) { return value; }};
        }
        case 1: {
            const char* name = ColumnName();
            const Column& column = Columns()[ColumnNamed(name)];
            return {name, [&column](const Table& t, int row) {
                        // A "row" column yields the weapon's index rather than a stored cell.
                        return Exact{column.kind == ColumnKind::kRow ? row : NumberCell(t, row, column)};
                    }};
        }
        case 2: return {"row", [](const Table&, int row) { return Exact{row}; }};
        case 3:
        case 4: {
            const char op = "+-*"[Below(3)];
            Formula a = Expression(depth + 1), b = Expression(depth + 1);
            return {"(" + a.text + " " + op + " " + b.text + ")", [a, b, op](const Table& t, int row) {
                        const Exact x = a.worth(t, row), y = b.worth(t, row);
                        const bool held = x.held && y.held;
                        // Made reduces the product of numerators over the product of denominators.
                        if (op == '*') return Made(x.n * y.n, x.d * y.d, held);
                        const Int sign = op == '+' ? 1 : -1;
                        // Cross-multiplied sum or difference. For example, 1/2 - 1/3 gives (3 -
                        // 2)/6.
                        return Made(x.n * y.d + sign * y.n * x.d, x.d * y.d, held);
                    }};
        }
        case 5: {
            // By a literal, so that no weapon divides by zero here.
            const int divisor = "\2\4\5\x08\x0a"[Below(5)];
            Formula a = Expression(depth + 1);
            return {a.text + " / " + std::to_string(divisor), [a, divisor](const Table& t, int row) {
                        const Exact x = a.worth(t, row);
                        // Division multiplies the denominator; held carries over from the operand.
                        return Made(x.n, x.d * divisor, x.held);
                    }};
        }
        case 6: {
            const int which = Below(3);
            Formula a = Expression(depth + 1);
            return {std::string(which == 0   ? "floor("
                                : which == 1 ? "ceil("
                                             : "round(") +
                        a.text + ")",
                    [a, which](const Table& t, int row) {
                        const Exact x = a.worth(t, row);
                        // The result is an integer over 1 and keeps the operand's held.
                        return Exact{which == 0 ? Floor(x) : which == 1 ? Ceil(x) : Round(x), 1, x.held};
                    }};
        }
        default: {
            const bool least = Below(2);
            Formula a = Expression(depth + 1), b = Expression(depth + 1);
            return {std::string(least ? "min(" : "max(") + a.text + ", " + b.text + ")",
                    [a, b, least](const Table& t, int row) {
                        const Exact x = a.worth(t, row), y = b.worth(t, row);
                        // When least is set, this takes x if x < y, else y. Otherwise it takes x
                        // if x >= y, else y. On ties both are equal, so either choice is right.
                        Exact result = (Less(x, y) == least) ? x : y;
                        // Held is reset to cover both operands, not just the chosen one.
                        result.held = x.held && y.held;
                        return result;
                    }};
        }
        }
    }

    // A condition as typed, and whether a weapon meets it (and, in `held`,
    // whether all it computed was held).
    struct Condition {
        std::string text;
        // The bool& accumulates held across every step of evaluation.
        std::function<bool(const Table&, int, bool&)> met;
    };

    Condition Comparison(int depth) {
        // And/or appears only below depth 2. A chain of "not" ends with chance 5/6 at each level.
        if (depth < 2 && Below(4) == 0) {
            const bool both = Below(2);
            Condition a = Comparison(depth + 1), b = Comparison(depth + 1);
            return {"(" + a.text + (both ? " and " : " or ") + b.text + ")",
                    [a, b, both](const Table& t, int row, bool& held) {
                        // Both sides are always evaluated (no short circuit), so held reflects
                        // every computed operand even when the first decides the result.
                        const bool x = a.met(t, row, held), y = b.met(t, row, held);
                        return both ? x && y : x || y;
                    }};
        }
        if (Below(6) == 0) {
            Condition a = Comparison(depth + 1);
            return {"not " + a.text, [a](const Table& t, int row, bool& held) { return !a.met(t, row, held); }};
        }
        if (Below(6) == 0) {
            const std::string name = "W" + std::to_string(Below(10));
            // Compares against the stored name as a NUL-terminated string.
            return {"name == '" + name + "'", [name](const Table& t, int row, bool&) { return name == t.name[row]; }};
        }
        static const char* const kComparisons[] = {"<", "<=", ">", ">=", "==", "!="};
        const int which = Below(6);
        // Depth 1 keeps comparison operands shallower than assigned values.
        Formula a = Expression(1), b = Expression(1);
        return {a.text + " " + kComparisons[which] + " " + b.text, [a, b, which](const Table& t, int row, bool& held) {
                    const Exact x = a.worth(t, row), y = b.worth(t, row);
                    held = held && x.held && y.held;
                    const bool less = Less(x, y), more = Less(y, x);
                    // Entries follow kComparisons order. For example, "<=" is !more and "!=" is
                    // less || more.
                    const bool results[] = {less, !more, more, !less, !less && !more, less || more};
                    return results[which];
                }};
    }

    std::vector<const char*> Assigned() {
        // Skips "row", which cannot be assigned.
        std::vector<const char*> columns(std::begin(kColumns) + 1, std::end(kColumns));
        std::shuffle(columns.begin(), columns.end(), random_);
        // Keeps one to three distinct columns.
        columns.resize(1 + Below(3));
        return columns;
    }

private:
    static constexpr const char* kColumns[] = {"row", "id", "range", "ammo", "damage", "overheat", "val0", "val14"};
    std::mt19937 random_;
};

// EXPECT_TRUE does not stop the test, so a failed parse still returns the edit; the message names
// the offending argument and position.
Edit Parsed(const std::vector<std::string>& assignments, const std::string* condition) {
    Edit edit;
    std::size_t wrong = 0;
    EditSyntaxError error;
    EXPECT_TRUE(ParseEdit(assignments, condition, EditColumns(), edit, wrong, error))
        << "argument " << wrong << ": " << error.what << " at " << error.at;
    return edit;
}

TEST(EditTable, EveryWeaponGetsWhatTheEditComputesForIt) {
    // Fixed seed: the 400 rounds and the thresholds at the end are reproducible.
    Generator generator(23);
    int compared = 0, faulted = 0;
    for (int round = 0; round < 400; ++round) {
        const Table table = generator.RandomTable();
        std::vector<std::string> assignments;
        std::vector<std::pair<const Column*, Formula>> formulas;
        for (const char* name : generator.Assigned()) {
            const bool times = generator.Below(2);
            Formula value = generator.Expression(0);
            assignments.push_back(std::string(name) + (times ? "*=" : "=") + value.text);
            const Column& column = Columns()[ColumnNamed(name)];
            // value was copied before worth is reassigned, so the wrapper calls the old expression
            // rather than itself. The multiplier is read from t, the unedited input table.
            if (times)
                value.worth = [value, &column](const Table& t, int row) {
                    const Exact x = value.worth(t, row);
                    return Made(x.n * NumberCell(t, row, column), x.d, x.held);
                };
            formulas.emplace_back(&column, value);
        }
        const std::string new_name = "W" + std::to_string(generator.Below(10));
        const bool renames = generator.Below(3) == 0;
        if (renames) assignments.push_back("name='" + new_name + "'");
        const bool where = generator.Below(3) != 0;
        // Drawn even when where is false, so later random draws don't depend on it.
        const Generator::Condition condition = generator.Comparison(0);
        const bool clamp = generator.Below(2);
        SCOPED_TRACE(::testing::PrintToString(assignments) + (where ? " --where " + condition.text : "") +
                     (clamp ? " --clamp" : ""));

        // Formulas read table, not expected, so every assignment in a row sees pre-edit values,
        // including ones assigned earlier in the same edit.
        Table expected = table;
        std::vector<int> matched;
        int clamped = 0, faults = 0;
        bool held = true;
        for (int row = 0; row < kWeaponCount; ++row) {
            // Evaluating the condition also feeds held.
            if (where && !condition.met(table, row, held)) continue;
            matched.push_back(row);
            for (const auto& [column, formula] : formulas) {
                const Exact worth = formula.worth(table, row);
                held = held && worth.held;
                const Range range = NumberRange(column->kind);
                // Rounded half away from zero. For example, if a column's range tops out at 255, a
                // worth of 300.5 rounds to 301, counts as clamped, and is stored as 255.
                Int whole = Round(worth);
                if (whole < range.min || whole > range.max) {
                    // Without clamp an out-of-range value counts as a fault; clamped counts it
                    // either way.
                    if (!clamp) ++faults;
                    ++clamped;
                    whole = whole < range.min ? range.min : range.max;
                }
                NumberCell(expected, row, *column) = static_cast<int>(whole);
            }
            // new_name is "W" plus one digit.
            if (renames) std::strcpy(expected.name[row], new_name.c_str());
        }
        // A step past 12 digits is taken to them, which fractions don't tell.
        if (!held) continue;
        ++compared;

        // where selects passing the condition text; otherwise nullptr means every weapon matches.
        const std::string* given = where ? &condition.text : nullptr;
        const Edit edit = Parsed(assignments, given);
        std::vector<std::string> names;
        std::size_t wrong = 0;
        // An empty string means every name was accepted.
        ASSERT_EQ("", AssignedNames(edit, NameCoding::kWindows1252, names, wrong));
        const EditedTable edited = EditTable(table, edit, names, NameCoding::kWindows1252, clamp);
        // Fault count and matched rows are checked even in rounds that fault.
        EXPECT_EQ(faults, static_cast<int>(edited.faults.size()));
        EXPECT_EQ(matched, edited.matched);
        // After a fault the edited table is not compared.
        if (faults > 0) {
            ++faulted;
            continue;
        }
        EXPECT_EQ(clamped, edited.clamped);
        // Per-cell checks give a row and column on mismatch; the comparison at 289 then also
        // covers the name bytes.
        for (int row = 0; row < kWeaponCount; ++row)
            for (const Column& column : Columns())
                if (column.kind != ColumnKind::kRow && column.kind != ColumnKind::kName &&
                    column.kind != ColumnKind::kNameBytes)
                    EXPECT_EQ(NumberCell(expected, row, column), NumberCell(edited.table, row, column))
                        << "row " << row << " " << column.name;
        EXPECT_TRUE(expected == edited.table);
    }
    // Most rounds are reckoned exactly, and some of them fault.
    EXPECT_GT(compared, 300);
    EXPECT_GT(faulted, 20);
}

// A name goes over the stored bytes as load puts a name cell, its tail kept;
// one that load would refuse is refused before any weapon is edited.
TEST(EditTable, NamesAreStoredAsLoadStoresThem) {
    // Row 2's name has an embedded NUL followed by a tail that must survive the edit.
    Table table{};
    std::memcpy(table.name[2], "Gun C14\0tail\0\0\0\0", kNameSize);
    // The split literal stops "\xA9" and "e" from being read as one hex escape.
    const std::string epee =
        "\xC3\x89p\xC3\xA9"
        "e";
    const std::string condition = "row == 2";
    const Edit edit = Parsed({"damage=1", "name='" + epee + "'"}, &condition);
    std::vector<std::string> names;
    std::size_t wrong = 0;
    ASSERT_EQ("", AssignedNames(edit, NameCoding::kWindows1252, names, wrong));
    // One entry per assignment: the damage assignment gets an empty name, and the name is recoded
    // to single Windows-1252 bytes.
    EXPECT_EQ((std::vector<std::string>{"",
                                        "\xC9p\xE9"
                                        "e"}),
              names);
    const EditedTable edited = EditTable(table, edit, names, NameCoding::kWindows1252, false);
    EXPECT_EQ(std::vector<int>{2}, edited.matched);
    // Four new bytes and a NUL overwrite the start; the old "14" digits, their NUL and the tail
    // remain.
    EXPECT_EQ(0, std::memcmp("\xC9p\xE9"
                             "e\0\x31\x34\0tail\0\0\0\0",
                             edited.table.name[2], kNameSize));

    // names and wrong are reused from the first edit.
    const Edit long_name = Parsed({"damage=1", "ammo=2", "name='SeventeenCharsLong'"}, nullptr);
    EXPECT_NE("", AssignedNames(long_name, NameCoding::kWindows1252, names, wrong));
    // The name is the third argument, so its zero-based index is 2.
    EXPECT_EQ(2u, wrong);
}

}  // namespace
