// The language of weapons-dat edit on its own: what each assignment and
// condition computes for one weapon, and what each mistake in the text is
// called and where it is pointed at.
#include <gtest/gtest.h>

#include "edit_language.h"

namespace {

// A few columns of each use, as the tool describes its own.
const std::vector<EditColumn> kColumns = {
    {"row", EditUse::kReadOnly, 0, 25},
    {"id", EditUse::kNumber, -128, 127},
    {"name", EditUse::kText, 0, 0},
    {"range", EditUse::kNumber, 0, 65535, "Rng"},
    {"ammo", EditUse::kNumber, 0, 65535, "Amo"},
    {"damage", EditUse::kNumber, 0, 65535},
    {"val0", EditUse::kNumber, 0, 255},
    {"name_bytes", EditUse::kNone, 0, 0},
};
// Indexes into kColumns and into a weapon's values, in the same order as kColumns; name_bytes has
// no enumerator, so Weapon leaves its value as constructed, and inserting a column ahead of val0
// in kColumns would shift every index after it.
enum { kRow, kId, kName, kRange, kAmmo, kDamage, kVal0 };

// Épée, in UTF-8.
const char kEpee[] =
    "\xC3\x89"
    "p\xC3\xA9"
    "e";

// Builds one weapon row with one value per column: numbers for the numeric columns and text only
// for name. The figures here (row 3, id -40, range 100, ammo 12, damage 977, val0 7, name "Gun
// D21") are what every expected result below is traced from.
std::vector<EditValue> Weapon(const std::string& name = "Gun D21") {
    std::vector<EditValue> values(kColumns.size());
    values[kRow].number = 3;
    values[kId].number = -40;
    values[kName].text = name;
    values[kRange].number = 100;
    values[kAmmo].number = 12;
    values[kDamage].number = 977;
    values[kVal0].number = 7;
    return values;
}

// Parses the assignments, plus a --where condition when one is given (nullptr means none). A parse
// failure fails the test and reports the failing argument's index with the error's text and byte,
// but the edit is still returned, so the calling test goes on running.
Edit Parsed(const std::vector<std::string>& assignments, const std::string* condition = nullptr) {
    Edit edit;
    std::size_t wrong = 0;
    EditSyntaxError error;
    EXPECT_TRUE(ParseEdit(assignments, condition, kColumns, edit, wrong, error))
        << "argument " << wrong << ": " << error.what << " at " << error.at;
    return edit;
}

TEST(EditLanguage, EachAssignmentStoresWhatAPersonComputes) {
    const struct {
        const char* assignment;
        int column;
        int stored;
    } cases[] = {
        {"damage*=1.2", kDamage, 1172},     // 1172.4
        {"damage = 10*1.15", kDamage, 12},  // 11.5, not binary's 11.4999...
        {"damage=1.005*1000", kDamage, 1005},
        {"damage *= 1.15", kDamage, 1124},  // 1123.55
        {"damage/=2", kDamage, 489},        // 488.5
        {"damage-=ammo", kDamage, 965},
        {"DAMAGE += Ammo", kDamage, 989},
        {"  damage  *=  2  ", kDamage, 1954},
        {"id=-2.5", kId, -3},
        {"id=-1.5", kId, -2},
        {"id=-2.4", kId, -2},
        {"damage=2.5", kDamage, 3},
        {"damage=3.5", kDamage, 4},
        {"damage=2.4999", kDamage, 2},
        {"damage=.5", kDamage, 1},
        {"damage=0x1F", kDamage, 31},
        {"damage=0X1f+1", kDamage, 32},
        {"damage=1+2*3", kDamage, 7},
        {"damage=(1+2)*3", kDamage, 9},
        {"damage=10-4-3", kDamage, 3},
        {"damage=100/10/2", kDamage, 5},
        {"damage=2*-3+10", kDamage, 4},
        {"damage=--5", kDamage, 5},
        {"damage=-(2-7)", kDamage, 5},
        {"damage=min(ammo, 5, 9)", kDamage, 5},
        {"damage=max(ammo,val0, 3)", kDamage, 12},
        {"damage=MAX(1)", kDamage, 1},
        {"damage=floor(2.7)", kDamage, 2},
        {"damage=ceil(2.1)", kDamage, 3},
        {"id=floor(-2.5)", kId, -3},
        {"id=ceil(-2.5)", kId, -2},
        {"damage=round(2.5)", kDamage, 3},
        {"id=round(-2.5)", kId, -3},
        {"damage=floor(10*1.15*2)", kDamage, 23},  // 22.999... in binary
        {"damage=ceil(0.1*3*10)", kDamage, 3},
        {"damage=row*10", kDamage, 30},
        {"damage=ammo*0.7", kDamage, 8},
        {"val0=damage/977*255", kVal0, 255},
        // A literal as written, past the 12 digits a result keeps.
        {"damage=0.4999999999999", kDamage, 0},
        {"damage=0.49999999999999", kDamage, 0},
        {"damage=1000000000001-1000000000000", kDamage, 1},
        {"damage=999999999999999-999999999999998", kDamage, 1},
        {"damage=round(0.4999999999999)", kDamage, 0},
        {"damage=1.50000000000000000000", kDamage, 2},  // zeros past the digits aren't digits
        {"damage=000000000000000000012", kDamage, 12},
        {"damage=0.0000000000000000000001*10000000000000000000000", kDamage, 1},
    };
    // No condition is given, so each weapon must be selected. The case's own column must hold the
    // expected number, and every other column must keep Weapon's number, which shows that an
    // assignment touches only its target.
    for (const auto& c : cases) {
        const EditOutcome outcome = EditWeapon(Parsed({c.assignment}), kColumns, Weapon(), false);
        EXPECT_TRUE(outcome.selected);
        // gtest evaluates the streamed text only when the expectation fails, so faults[0] is read
        // only when faults is not empty.
        EXPECT_TRUE(outcome.faults.empty()) << c.assignment << ": " << outcome.faults[0];
        EXPECT_EQ(outcome.values[c.column].number, c.stored) << c.assignment;
        // Only .number is compared here; name's text is not checked, because none of these
        // assignments write name.
        for (std::size_t other = 0; other < kColumns.size(); ++other) {
            if (static_cast<int>(other) == c.column) continue;
            EXPECT_EQ(outcome.values[other].number, Weapon()[other].number) << c.assignment << " changed " << other;
        }
    }
}

// Every right side reads the weapon as it was before the call, not as earlier assignments left it.
// range=ammo gives 12, ammo=range gives the old range of 100 rather than the new 12, and
// damage=range+ammo gives 100+12 = 112.
TEST(EditLanguage, EveryRightSideSeesTheValuesBeforeTheCall) {
    const EditOutcome swapped =
        EditWeapon(Parsed({"range=ammo", "ammo=range", "damage=range+ammo"}), kColumns, Weapon(), false);
    EXPECT_EQ(swapped.values[kRange].number, 12);
    EXPECT_EQ(swapped.values[kAmmo].number, 100);
    EXPECT_EQ(swapped.values[kDamage].number, 112);
}

// Column names are matched without regard to case, and a text may use either quote. Inside a text,
// a doubled quote of the enclosing kind stands for one such quote, and the other kind of quote is
// taken as is: 'a''''b' gives a''b, and "'""'" gives '"'.
TEST(EditLanguage, TheNameTakesItsText) {
    for (const char* assignment : {"name='Laser'", "name = \"Laser\"", "NAME='Laser'"}) {
        const EditOutcome outcome = EditWeapon(Parsed({assignment}), kColumns, Weapon(), false);
        EXPECT_EQ(outcome.values[kName].text, "Laser") << assignment;
    }
    const struct {
        const char* assignment;
        const char* text;
    } quoted[] = {
        {"name=\"it's\"", "it's"},
        {"name='O''Brien'", "O'Brien"},
        {"name=\"say \"\"hi\"\"\"", "say \"hi\""},
        {"name=''''", "'"},
        {"name=''", ""},
        {"name='a''''b'", "a''b"},
        {"name=\"'\"\"'\"", "'\"'"},
    };
    for (const auto& c : quoted)
        EXPECT_EQ(EditWeapon(Parsed({c.assignment}), kColumns, Weapon(), false).values[kName].text, c.text)
            << c.assignment;
    // A doubled quote in a condition, too.
    const std::string condition = "name == 'O''Brien'";
    // Doubled quotes are read the same way inside a condition, so the literal equals the weapon's
    // name O'Brien and the weapon is selected.
    EXPECT_TRUE(EditWeapon(Parsed({"damage=1"}, &condition), kColumns, Weapon("O'Brien"), false).selected);
}

// Cases for how conditions bind: not binds tightest, then and, then or. Keywords are matched
// without regard to case. A text compared with == must match case exactly, while like folds case;
// ? in like matches exactly one character and * matches any run of characters, including none.
// 10*1.1 == 11 is expected to hold even though binary floating point gives a value slightly off
// 11.
TEST(EditLanguage, ConditionsBindNotThenAndThenOr) {
    const struct {
        const char* condition;
        bool selected;
    } cases[] = {
        {"ammo >= 10", true},
        {"ammo>12", false},
        {"ammo <= 12", true},
        {"ammo < 12", false},
        {"ammo == 12", true},
        {"ammo != 12", false},
        {"row == 3", true},
        {"10*1.1 == 11", true},
        {"(damage + 23) / 100 == 10", true},
        // a or b and c: true or (false and false), not (true or false) and false
        {"ammo == 12 or ammo == 0 and damage == 0", true},
        {"ammo == 12 OR ammo == 0 AND damage == 0", true},
        {"(ammo == 12 or ammo == 0) and damage == 0", false},
        // not a and b: (not false) and false, not not (false and false)
        {"not ammo == 0 and damage == 0", false},
        {"not (ammo == 0 and damage == 0)", true},
        {"not not ammo == 12", true},
        {"name == 'Gun D21'", true},
        {"name == \"Gun D21\"", true},
        {"name == 'gun d21'", false},
        {"name != 'Gun D21'", false},
        {"name != 'Gun'", true},
        {"name like 'Gun*'", true},
        {"name like 'gun*'", true},
        {"name LIKE 'GUN d21'", true},
        {"name like 'Gun D?"
         "?'",
         true},
        {"name like 'Gun D?'", false},
        {"name like 'Gun D?"
         "?"
         "?'",
         false},
        {"name like '*21'", true},
        {"name like '*2'", false},
        {"name like 'G*n*1'", true},
        {"name like '*D*2*'", true},
        {"name like '**'", true},
        {"name like ''", false},
        {"name like 'Gun*' and not name like '*21'", false},
        {"damage == 0 or 100/damage > 0", true},
    };
    // Each case pairs the condition with damage=1, so damage becomes 1 only on a selected weapon
    // and otherwise stays 977. That lets the final check confirm that selection actually decides
    // whether the assignment is applied.
    for (const auto& c : cases) {
        const std::string condition = c.condition;
        const EditOutcome outcome = EditWeapon(Parsed({"damage=1"}, &condition), kColumns, Weapon(), false);
        EXPECT_TRUE(outcome.faults.empty()) << c.condition;
        EXPECT_EQ(outcome.selected, c.selected) << c.condition;
        EXPECT_EQ(outcome.values[kDamage].number, c.selected ? 1 : 977) << c.condition;
    }
}

TEST(EditLanguage, LikeCountsCharactersAndFoldsOnlyAsciiCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {kEpee, "?p?e", true},  // Épée: two characters of two bytes
        {kEpee, "?p?", false},
        {kEpee,
         "\xC3\xA9"
         "p\xC3\xA9"
         "e",
         false},  // é isn't É
        {kEpee,
         "*\xC3\xA9"
         "?",
         true},
        {"", "*", true},
        {"", "?", false},
        {"aaaaaaaaaaaaaaaa", "*a*a*a*a*a*b", false},
        // \* \? \\ are the characters themselves, also after a *.
        {"Gun*", "gun\\*", true},
        {"Gun1", "gun\\*", false},
        {"Why?", "*\\?", true},
        {"Why", "*\\?", false},
        {"Whys", "wh?\\?", false},
        {"a\\b", "a\\\\b", true},
        {"a\\b", "*\\\\*", true},
        {"ab", "a\\\\b", false},
        {"x*y*z", "*\\**z", true},
    };
    // The pattern is pasted between single quotes; none of these patterns or names contain a
    // single quote, so no doubling is needed.
    for (const auto& c : cases) {
        const std::string condition = std::string("name like '") + c.pattern + "'";
        EXPECT_EQ(EditWeapon(Parsed({"damage=1"}, &condition), kColumns, Weapon(c.name), false).selected, c.matches)
            << c.name << " like " << c.pattern;
    }
}

// For a rounded result outside the column's range, there are two behaviours. Without clamp, one
// fault names the rounded value and the range, and that column keeps its old number. With clamp,
// the column takes the nearest end, clamped counts 1, and the second assignment ammo=1 still
// applies. For example, 65535.5 rounds to 65536, one past the top; 0xFFFFFFFFFFFFF is
// 4503599627370495, shown to 12 significant digits.
TEST(EditLanguage, AResultOutsideItsRangeIsAFaultOrWithClampItsNearestEnd) {
    const struct {
        const char* assignment;
        int column;
        const char* fault;
        int clamped;
    } cases[] = {
        {"damage=70000", kDamage, "damage would be 70000, outside 0..65535", 65535},
        {"damage=65535.5", kDamage, "damage would be 65536, outside 0..65535", 65535},
        {"damage=-0.5", kDamage, "damage would be -1, outside 0..65535", 0},
        {"id=-128.5", kId, "id would be -129, outside -128..127", -128},
        {"id=200", kId, "id would be 200, outside -128..127", 127},
        {"val0=256", kVal0, "val0 would be 256, outside 0..255", 255},
        {"damage=1234567890123450000000000000", kDamage,
         "damage would be 1234567890120000000000000000, outside 0..65535", 65535},
        {"damage=0xFFFFFFFFFFFFF", kDamage, "damage would be 4503599627370000, outside 0..65535", 65535},
    };
    // Each case builds the same edit twice, once without clamp and once with it, so the two
    // outcomes differ only by the clamp flag.
    for (const auto& c : cases) {
        const Edit edit = Parsed({c.assignment, "ammo=1"});
        const EditOutcome refused = EditWeapon(edit, kColumns, Weapon(), false);
        ASSERT_EQ(refused.faults.size(), 1u) << c.assignment;
        EXPECT_EQ(refused.faults[0], c.fault);
        EXPECT_EQ(refused.values[c.column].number, Weapon()[c.column].number);
        const EditOutcome clamped = EditWeapon(edit, kColumns, Weapon(), true);
        EXPECT_TRUE(clamped.faults.empty()) << c.assignment;
        EXPECT_EQ(clamped.values[c.column].number, c.clamped) << c.assignment;
        EXPECT_EQ(clamped.clamped, 1) << c.assignment;
        EXPECT_EQ(clamped.values[kAmmo].number, 1);
    }
    // In range: nothing clamped, though --clamp is given.
    EXPECT_EQ(EditWeapon(Parsed({"damage=65535.4"}), kColumns, Weapon(), true).clamped, 0);
}

// Division by zero and a result too large to compute are faults whether or not clamp is given.
// Each fault is prefixed by the assignment's column or by --where, and every failing assignment in
// an edit is reported in order: ammo-12 and val0-7 are both 0 for this weapon.
TEST(EditLanguage, FaultsThatNoClampMends) {
    // 10^37 nine times over is past what a double holds.
    std::string huge = "9999999999999990000000000000000000000";
    // Nine factors of about 10^37 each multiply to about 10^333, past the largest double of about
    // 1.8*10^308. Each factor on its own is a literal that is accepted, as the bounds test shows.
    for (int i = 0; i < 8; ++i) huge += "*9999999999999990000000000000000000000";
    const struct {
        std::vector<std::string> assignments;
        std::string condition;
        std::vector<std::string> faults;
    } cases[] = {
        {{"damage=damage/0"}, "", {"damage: division by zero"}},
        {{"damage/=ammo-12", "range=1/(val0-7)"}, "", {"damage: division by zero", "range: division by zero"}},
        {{"damage=" + huge}, "", {"damage: a number too large to compute"}},
        {{"damage=1"}, "100/(ammo-12) > 1", {"--where: division by zero"}},
        {{"damage=1"}, "ammo > 0 and 100/(ammo-12) > 1", {"--where: division by zero"}},
    };
    for (const auto& c : cases) {
        for (bool clamp : {false, true}) {
            // An empty condition string in a case stands for no --where, so nullptr is passed.
            const EditOutcome outcome = EditWeapon(Parsed(c.assignments, c.condition.empty() ? nullptr : &c.condition),
                                                   kColumns, Weapon(), clamp);
            EXPECT_EQ(outcome.faults, c.faults) << c.assignments[0] << " where " << c.condition;
        }
    }
}

// The condition rejects the weapon, so neither the division by zero nor the new name takes effect.
// No fault is reported, which shows that assignments are not computed for a weapon the condition
// leaves out.
TEST(EditLanguage, AWeaponNotSelectedKeepsItsValues) {
    const std::string condition = "name like 'Laser*'";
    const EditOutcome outcome =
        EditWeapon(Parsed({"damage=damage/0", "name='x'"}, &condition), kColumns, Weapon(), false);
    EXPECT_FALSE(outcome.selected);
    EXPECT_TRUE(outcome.faults.empty());
    EXPECT_EQ(outcome.values[kName].text, "Gun D21");
    EXPECT_EQ(outcome.values[kDamage].number, 977);
}

// Expected message and note texts. The column list includes row, which can be read, but leaves out
// name_bytes, which edit cannot use at all.
const char kColumnList[] = "columns: row, id, name, range, ammo, damage, val0";
const char kOperand[] = "expected a number, a column or \"(\"";
const char kFunctions[] = "functions: min, max, floor, ceil, round";
const char kTooManyDigits[] = "more digits than a number keeps: at most 15 significant digits";
const char kForeign[] = "write and, or, not, !=";
const char kLikeEscape[] = "in like, \"\\\" goes before *, ? or \\ to match that character: \\\\ for a \"\\\"";

// Each case runs ParseAssignment or ParseCondition alone and checks the error's what, byte offset,
// note and hint. A near spelling of a column or function gets a "did you mean" hint, and a grid
// label from kColumns' fifth field gets mapped back to its column. ramne, which is equally close
// to range and name, gets the full column list instead of a guess.
TEST(EditLanguage, EachMistakeIsNamedAtItsCharacter) {
    enum Kind { kAssignment, kCondition };
    // 80 opening parentheses: the error sits at byte 71 = 7 + 64, which is the 65th parenthesis,
    // so 64 levels of nesting are read. The run of 100 unary minuses is cut at the same byte.
    const std::string deep = std::string(80, '(') + "1" + std::string(80, ')');
    std::string long_sum = "damage=1";
    // damage=1 followed by 300 "+1" terms. The error sits at byte 518 = 8 + 2*255, which is the
    // 256th "+".
    for (int i = 0; i < 300; ++i) long_sum += "+1";
    const struct {
        Kind kind;
        std::string argument;
        // A byte offset, not a character count. For example, "name == '" is 9 bytes, the
        // two-byte-character name is 6 more, then a quote and a space, so the stray x sits at byte
        // 17.
        std::size_t at;  // the byte
        std::string what;
        std::string note;
        std::string hint = "";
    } cases[] = {
        {kAssignment, "damage*=1,2", 9, kOperand, ""},
        {kAssignment, "dmg*=2", 0, "no column named dmg", kColumnList},
        {kAssignment, "damage=dmg", 7, "no column named dmg", kColumnList},
        {kAssignment, "damage=foo(1)", 7, "no function named foo", "functions: min, max, floor, ceil, round"},
        {kAssignment, "damage=", 7, kOperand, ""},
        {kAssignment, "damage=1+", 9, kOperand, ""},
        {kAssignment, "damage=1 + * 2", 11, kOperand, ""},
        {kAssignment, "damage=and", 7, kOperand, ""},
        {kAssignment, "damage=+1", 7, kOperand, ""},
        {kAssignment, "damage=(1+2", 7, "\"(\" without its \")\"", ""},
        {kAssignment, "damage=((1+2)*3", 7, "\"(\" without its \")\"", ""},
        {kAssignment, "damage=min(1,2", 10, "\"(\" without its \")\"", ""},
        {kAssignment, "damage=(1 2)", 10, "expected an operator or \")\"", ""},
        {kAssignment, "damage=min(1 2)", 13, "expected an operator, \",\" or \")\"", ""},
        {kAssignment, "damage=1+2)", 10, "\")\" without its \"(\"", ""},
        {kAssignment, "damage=1 2", 9, "expected an operator or the end", ""},
        {kAssignment, "damage=1.2.3", 10, "expected an operator or the end", ""},
        {kAssignment, "damage='x'", 7, "a text where a number belongs", ""},
        {kAssignment, "damage=ammo+name", 12, "a text where a number belongs", ""},
        {kAssignment, "damage=ammo>1", 7, "a condition where a number belongs", ""},
        {kAssignment, "row=1", 0, "row can be read but not assigned", ""},
        {kAssignment, "name_bytes=1", 0, "name_bytes can't be read or assigned by edit", ""},
        {kAssignment, "damage=name_bytes", 7, "name_bytes can't be read or assigned by edit", ""},
        {kAssignment, "name=5", 5, "expected a text in quotes: name='Laser'", ""},
        {kAssignment, "name=ammo", 5, "expected a text in quotes: name='Laser'", ""},
        {kAssignment, "name+='x'", 4, "name takes only = and a text: name='Laser'", ""},
        {kAssignment, "name='abc", 5, "a text without its closing quote", ""},
        {kAssignment, "name='abc\"", 5, "a text without its closing quote", ""},
        {kAssignment, "damage 5", 7, "expected =, +=, -=, *= or /=", ""},
        {kAssignment, "damage==5", 6, "expected =, +=, -=, *= or /=", ""},
        {kAssignment, "damage", 6, "expected =, +=, -=, *= or /=", ""},
        {kAssignment, "=5", 0, "expected a column", ""},
        {kAssignment, "", 0, "expected a column", ""},
        {kAssignment, "damage=floor(1,2)", 7, "floor takes one number", ""},
        {kAssignment, "damage=min()", 11, kOperand, ""},
        {kAssignment, "damage=0x", 9, "expected hex digits after 0x", ""},
        {kAssignment, "damage=" + std::string(400, '9'), 7, kTooManyDigits, ""},
        {kAssignment, "damage=1234567890123456", 7, kTooManyDigits, ""},
        {kAssignment, "damage=0.00000000000000000000001", 7, "more decimals than a number keeps: at most 22", ""},
        {kAssignment, "damage=100000000000000000000000", 7, "too large a number", ""},
        {kAssignment, "damage=2*12e3", 9, "exponents aren't read", "", "write 12000"},
        {kAssignment, "damage=1.5E-3", 7, "exponents aren't read", "", "write 0.0015"},
        {kAssignment, "damage=2.50e+1", 7, "exponents aren't read", "", "write 25"},
        {kAssignment, "damage=.5e1", 7, "exponents aren't read", "", "write 5"},
        {kAssignment, "damage=1e-2", 7, "exponents aren't read", "", "write 0.01"},
        {kAssignment, "damage=1e99", 7, "exponents aren't read", "", "write the number out"},
        {kAssignment, "dammage=1", 0, "no column named dammage", "", "did you mean damage?"},
        {kAssignment, "damage=rnage", 7, "no column named rnage", "", "did you mean range?"},
        {kAssignment, "Rng=1", 0, "no column named Rng", "", "the grid's \"Rng\" column is range"},
        {kCondition, "amo > 1", 0, "no column named amo", "", "the grid's \"Amo\" column is ammo"},
        {kAssignment, "damage=flor(1)", 7, "no function named flor", kFunctions, "did you mean floor?"},
        {kAssignment, "ramne=1", 0, "no column named ramne", kColumnList},  // range or name
        // Other languages' operators are told this one's words.
        {kCondition, "ammo > 1 && damage > 2", 9, "expected an operator or the end", "", kForeign},
        {kCondition, "ammo > 1 || damage > 2", 9, "expected an operator or the end", "", kForeign},
        {kCondition, "(ammo > 1 & damage > 2)", 10, "expected an operator or \")\"", "", kForeign},
        {kCondition, "!(ammo > 1)", 0, kOperand, "", kForeign},
        {kCondition, "ammo > 1 and !damage", 13, kOperand, "", kForeign},
        {kCondition, "ammo <> 1", 5, "\"<>\" is not an operator", "", kForeign},
        {kAssignment, "damage=ammo || 1", 12, "expected an operator or the end", "", kForeign},
        {kAssignment, "name='O''Brien", 5, "a text without its closing quote", ""},
        {kCondition, "name like 'a\\b'", 10, kLikeEscape, ""},
        {kCondition, "name like 'a\\'", 10, kLikeEscape, ""},
        {kAssignment, "damage=" + deep, 71, "nested too deep", ""},
        {kAssignment, "damage=" + std::string(100, '-') + "1", 71, "nested too deep", ""},
        {kAssignment, long_sum, 518, "too long an expression", ""},
        {kCondition, "damage like '1*'", 0, "like matches a text, such as name like 'Gun*'", ""},
        {kCondition, "name like 5", 10, "a number where a text belongs", ""},
        {kCondition, "name < 'a'", 0, "a text where a number belongs", ""},
        {kCondition, "name == 5", 8, "a number where a text belongs", ""},
        {kCondition, "damage == 'x'", 10, "a text where a number belongs", ""},
        {kCondition, "damage", 0, "expected a comparison", ""},
        {kCondition, "name", 0, "expected a comparison", ""},
        {kCondition, "ammo > 1 and damage", 13, "expected a comparison", ""},
        {kCondition, "damage or ammo > 1", 0, "expected a comparison", ""},
        {kCondition, "not damage", 4, "expected a comparison", ""},
        {kCondition, "(ammo > 1) + 1 > 0", 0, "a condition where a number belongs", ""},
        {kCondition, "ammo = 1", 5, "\"=\" assigns; compare with \"==\"", ""},
        {kCondition, "1 < 2 < 3", 6, "expected an operator or the end", ""},
        {kCondition, "", 0, kOperand, ""},
        {kCondition, "ammo > 1 and", 12, kOperand, ""},
        {kCondition, "ammo > 1 and (damage > 2", 13, "\"(\" without its \")\"", ""},
        {kCondition, "name == '" + std::string(kEpee) + "' x", 17, "expected an operator or the end", ""},
        {kCondition, std::string(80, '(') + "1 > 0" + std::string(80, ')'), 64, "nested too deep", ""},
        {kCondition, "not not " + std::string(200, 'n'), 8,
         "no column named \"" + std::string(60, 'n') + "\"\u2026 (200 characters)", kColumnList},
    };
    for (const auto& c : cases) {
        EditSyntaxError error;
        Assignment assignment;
        EditExpression condition;
        // Each case's kind picks the parser; both parsers fill the same error struct.
        const bool parsed = c.kind == kAssignment ? ParseAssignment(c.argument, kColumns, assignment, error)
                                                  : ParseCondition(c.argument, kColumns, condition, error);
        EXPECT_FALSE(parsed) << c.argument;
        EXPECT_EQ(error.what, c.what) << c.argument;
        EXPECT_EQ(error.at, c.at) << c.argument;
        EXPECT_EQ(error.note, c.note) << c.argument;
        EXPECT_EQ(error.hint, c.hint) << c.argument;
    }
}

// Each bound of a literal, just within it and just past it, in an
// assignment and in a condition: a literal past one is refused where it
// begins, however long, with a message of a few lines.
TEST(EditLanguage, EveryLiteralIsBoundedAsItIsRead) {
    // Checks each literal bound: at most 40 characters, 13 significant hex digits, 15 significant
    // decimal digits, 22 decimals, and a value below 10^37. Leading zeros count toward the 40
    // characters but not toward the significant digits, which is why 38 zeros followed by 12 is
    // read.
    const std::string long_literal = "more digits than a number keeps: at most 40 characters";
    const std::string hex_digits = "more digits than a number keeps: at most 13 significant hex digits";
    const std::string decimals = "more decimals than a number keeps: at most 22";
    const struct {
        std::string literal;
        std::string what;  // "" for a literal that is read
    } cases[] = {
        {"0x" + std::string(13, 'F'), ""},
        {"0x" + std::string(14, 'F'), hex_digits},
        {"0x" + std::string(300, 'F'), hex_digits},
        {"0x" + std::string(37, '0') + "1", ""},  // 40 characters
        {"0x" + std::string(38, '0') + "1", long_literal},
        {"0x" + std::string(100000, '0') + "1", long_literal},
        {std::string(38, '0') + "12", ""},
        {std::string(39, '0') + "12", long_literal},
        {"1." + std::string(38, '0'), ""},
        {"1." + std::string(39, '0'), long_literal},
        {"999999999999999" + std::string(22, '0'), ""},  // 37 digits, 10^37 less 10^22
        {"1" + std::string(37, '0'), "too large a number"},
        {"1" + std::string(300, '0'), "too large a number"},
        {std::string(15, '9'), ""},
        {std::string(16, '9'), kTooManyDigits},
        {"1" + std::string(14, '0') + "1", kTooManyDigits},
        {std::string(100000, '9'), kTooManyDigits},
        {"0." + std::string(21, '0') + "1", ""},
        {"0." + std::string(22, '0') + "1", decimals},
        {"0." + std::string(100000, '0') + "1", long_literal},
        {std::string(100000, '9') + "e3", kTooManyDigits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal.substr(0, 80));
        // The same literal is tried after "damage=" in an assignment and after "ammo + 1 > " in a
        // condition; the prefix's first letter picks the parser.
        for (const std::string& prefix : {"damage=", "ammo + 1 > "}) {
            const std::string argument = prefix + c.literal;
            EditSyntaxError error;
            Assignment assignment;
            EditExpression condition;
            const bool parsed = prefix[0] == 'd' ? ParseAssignment(argument, kColumns, assignment, error)
                                                 : ParseCondition(argument, kColumns, condition, error);
            EXPECT_EQ(parsed, c.what.empty()) << prefix;
            if (parsed) continue;
            EXPECT_EQ(error.what, c.what) << prefix;
            // The error points at the first byte of the literal, which is the prefix's length,
            // however long the literal is.
            EXPECT_EQ(error.at, prefix.size()) << prefix;
            // Even a 100000-character literal yields a short message.
            EXPECT_LT(EditSyntaxMessage("weapons-dat: edit: ", argument, error).size(), 250u) << prefix;
        }
    }
    // Within the bounds each literal is the number as written.
    const struct {
        const char* assignment;
        int stored;
    } exact[] = {
        {"damage=0xFFFFFFFFFFFFF-0xFFFFFFFFFFFF0", 15},
        {"damage=0x0000000000000000000000000000000000001F", 31},
        {"damage=9999999999999990000000000000000000000/999999999999999000000000000000000000", 10},
    };
    // In range, literals are exact. 0xFFFFFFFFFFFFF - 0xFFFFFFFFFFFF0 is 15; leading zeros within
    // 40 characters leave 0x1F as 31; and 999999999999999*10^22 divided by 999999999999999*10^21
    // is exactly 10.
    for (const auto& c : exact)
        EXPECT_EQ(EditWeapon(Parsed({c.assignment}), kColumns, Weapon(), false).values[kDamage].number, c.stored)
            << c.assignment;
}

// Assigning the same column twice is caught across arguments, without regard to case or leading
// spaces. wrong is the 0-based index of the repeat (2), and at is byte 1, where Damage begins
// after the space.
TEST(EditLanguage, AColumnAssignedTwiceIsNamedInTheSecondArgument) {
    Edit edit;
    std::size_t wrong = 0;
    EditSyntaxError error;
    EXPECT_FALSE(ParseEdit({"damage=1", "ammo=2", " Damage*=2"}, nullptr, kColumns, edit, wrong, error));
    EXPECT_EQ(wrong, 2u);
    EXPECT_EQ(error.what, "damage is assigned twice");
    EXPECT_EQ(error.at, 1u);
    const std::string condition = "ammo >";
    // An error in the condition is reported with wrong equal to the number of assignments, here 1,
    // which is one past the last assignment.
    EXPECT_FALSE(ParseEdit({"damage=1"}, &condition, kColumns, edit, wrong, error));
    EXPECT_EQ(wrong, 1u);
    EXPECT_EQ(error.what, kOperand);
}

// The message quotes the argument as every message does and puts the caret
// under the character it names, escapes and characters of several bytes
// before it included.
TEST(EditLanguage, TheMessagePointsUnderTheCharacter) {
    // The message quotes the argument with \" and \x09 escapes and counts characters from 1. The
    // caret line is padded by the 19-byte prefix, the opening quote, and the shown width of what
    // precedes the error. For damage*=1,2 that is 19 + 1 + 9 = 29 spaces, at character 10. Two
    // escaped quotes add 2, giving 34. A tab shows as 4 characters, giving 32. A two-byte
    // character before byte 11 makes it character 11 and 30 spaces. Any note follows on its own
    // line.
    const std::string prefix = "weapons-dat: edit: ";
    const struct {
        std::string argument;
        EditSyntaxError error;
        std::string message;
    } cases[] = {
        {"damage*=1,2",
         {9, kOperand, ""},
         "weapons-dat: edit: \"damage*=1,2\": expected a number, a column or \"(\" at character 10\n" +
             std::string(29, ' ') + "^\n"},
        {"dmg=1",
         {0, "no column named dmg", kColumnList},
         "weapons-dat: edit: \"dmg=1\": no column named dmg at character 1\n" + std::string(20, ' ') + "^\n" +
             kColumnList + "\n"},
        {"name == \"a\" 1",
         {12, "expected an operator or the end", ""},
         "weapons-dat: edit: \"name == \\\"a\\\" 1\": expected an operator or the end at character 13\n" +
             std::string(34, ' ') + "^\n"},
        {"name=='\xC3\x89' 1",
         {11, "expected an operator or the end", ""},
         "weapons-dat: edit: \"name=='\xC3\x89' 1\": expected an operator or the end at character 11\n" +
             std::string(30, ' ') + "^\n"},
        {"damage=1\t2",
         {9, "expected an operator or the end", ""},
         "weapons-dat: edit: \"damage=1\\x092\": expected an operator or the end at character 10\n" +
             std::string(32, ' ') + "^\n"},
        {"damage=",
         {7, kOperand, ""},
         "weapons-dat: edit: \"damage=\": expected a number, a column or \"(\" at character 8\n" +
             std::string(27, ' ') + "^\n"},
    };
    // Each whole message is compared, including the caret line and the trailing newline.
    for (const auto& c : cases) EXPECT_EQ(EditSyntaxMessage(prefix, c.argument, c.error), c.message) << c.argument;
}

}  // namespace
