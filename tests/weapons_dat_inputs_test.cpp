// Runs of the built weapons-dat on what people and programs hand it: names
// that must stay on their weapon, files the way spreadsheets and editors
// write them, hostile inputs, and the text coding checked against the
// published Windows-1252 index.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// The golden dump's lines, each split at its commas (it quotes nothing).
std::vector<std::vector<std::string>> GoldenCells() {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(Text(GOLDEN_CSV))) {
        rows.emplace_back();
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) rows.back().push_back(cell);
    }
    return rows;
}

std::string JoinedCsv(const std::vector<std::vector<std::string>>& rows) {
    std::string csv;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) csv += (i ? "," : "") + row[i];
        csv += '\n';
    }
    return csv;
}

// Where the golden header has the column called `name`.
std::size_t ColumnAt(const std::string& name) {
    const std::vector<std::string> header = GoldenCells()[0];
    return std::find(header.begin(), header.end(), name) - header.begin();
}

// The golden CSV with weapon row `row`'s cell in `column` set to `cell`.
std::string GoldenWith(int row, const std::string& column, const std::string& cell) {
    std::vector<std::vector<std::string>> rows = GoldenCells();
    rows[1 + row][ColumnAt(column)] = cell;
    return JoinedCsv(rows);
}

std::string Utf16(const std::string& ascii, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out += big_endian ? '\0' : c;
        out += big_endian ? c : '\0';
    }
    return out;
}

class WeaponsDatInputs : public ::testing::Test {
protected:
    void SetUp() override {
        root = ScratchDir();
        dir = root / "work dir";
        fs::create_directory(dir);
        WriteBytes(dir / "Weapons.dat", SampleImage());
        // The golden dump as load writes it, its header's spare bytes zero.
        fs::copy_file(GOLDEN_CSV, dir / "golden.csv");
        EXPECT_EQ(0, Run("load golden.csv -o golden.dat").status);
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the program in `dir` with `args` as a shell would split them,
    // standard input from `input` in `dir` when given.
    Result Run(const std::string& args, const std::string& input = "") {
        WriteText(root / "nothing", "");
        return RunShell("cd '" + dir.string() + "' && '" WEAPONS_DAT_EXE "' " + args + " <'" +
                            (input.empty() ? (root / "nothing").string() : (dir / input).string()) + "'",
                        root);
    }

    // Loads `csv` as in.csv into in.dat; the result of the run.
    Result Load(const std::string& csv, const std::string& options = "") {
        WriteText(dir / "in.csv", csv);
        fs::remove(dir / "in.dat");
        return Run("load " + options + " in.csv -o in.dat");
    }

    // Weapons.dat with row `row`'s stored name set to `name` (then zeros).
    void Rename(const std::string& file, int row, const std::string& name) {
        Image image = ReadBytes(dir / file);
        std::fill_n(image.begin() + RecordAt(row) + kNameAt, kNameSize, 0);
        std::copy(name.begin(), name.end(), image.begin() + RecordAt(row) + kNameAt);
        WriteBytes(dir / file, image);
    }

    std::string StoredName(const std::string& file, int row) {
        const Image image = ReadBytes(dir / file);
        if (image.size() < kImageSize) return "(no Weapons.dat)";
        return std::string(image.begin() + RecordAt(row) + kNameAt,
                           image.begin() + RecordAt(row) + kNameAt + kNameSize);
    }

    fs::path root, dir;
};

// What a Weapons.dat starts with, so that a short file is only too short.
const std::string kWeaponsHeader("\x04\x00\x1A\x00", 4);

// The stored bytes of "Gun D21", row 3's name, and of "Laser".
const std::string kGunD21Bytes = "47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 64";
const std::string kLaserBytes = "4C 61 73 65 72 00 00 00 00 00 00 00 00 00 00 00";

// name is the name's text and name_bytes gives only its tail: a rename typed
// in name is taken, over the stored bytes as the editor saves it, and an
// edit of name_bytes' text alone is said, as it isn't taken.
TEST_F(WeaponsDatInputs, NameIsTheTextAndNameBytesTheTail) {
    const std::string taken = "in.csv:5: row 3: name ";
    const struct {
        const char* what;
        std::string name, name_bytes;
        std::string stored;  // in.dat's row 3 name
        std::string err;
    } cases[] = {
        {"renamed in name, accented", "\u00C9p\u00E9e", kGunD21Bytes,
         std::string("\xC9p\xE9"
                     "e\0"
                     "21\0dddddddd",
                     16),
         taken + "\"\u00C9p\u00E9e\" taken; name_bytes' own text \"Gun D21\" was not used\n"},
        {"renamed shorter in name: its NUL ends it", "Gun", kGunD21Bytes, std::string("Gun\0D21\0dddddddd", 16),
         taken + "\"Gun\" taken; name_bytes' own text \"Gun D21\" was not used\n"},
        {"renamed in name to 16 characters", "Laser Rifle Mk16", kGunD21Bytes, "Laser Rifle Mk16",
         taken + "\"Laser Rifle Mk16\" taken; name_bytes' own text \"Gun D21\" was not used\n"},
        {"renamed in name_bytes alone", "Gun D21", kLaserBytes, std::string("Gun D21\0\0\0\0\0\0\0\0\0", 16),
         taken + "\"Gun D21\" taken; name_bytes' own text \"Laser\" was not used\n"},
        {"renamed in both alike", "Laser", kLaserBytes, std::string("Laser\0\0\0\0\0\0\0\0\0\0\0", 16), ""},
        {"name_bytes emptied: the name, then zeros", "Laser", "", std::string("Laser\0\0\0\0\0\0\0\0\0\0\0", 16), ""},
        {"the tail edited", "Gun D21", "47 75 6E 20 44 32 31 00 41 41 41 41 41 41 41 41",
         std::string("Gun D21\0AAAAAAAA", 16), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::string>> rows = GoldenCells();
        rows[4][ColumnAt("name")] = c.name;
        rows[4][ColumnAt("name_bytes")] = c.name_bytes;
        const Result load = Load(JoinedCsv(rows));
        EXPECT_EQ(0, load.status) << load.err;
        EXPECT_EQ(c.err, load.err);
        EXPECT_EQ(c.stored, StoredName("in.dat", 3));
        // diff reads the CSV as load does, and says so too.
        const Result diff = Run("diff in.dat in.csv");
        EXPECT_EQ(0, diff.status) << diff.out;
        EXPECT_EQ(c.err, diff.err);
    }
}

// A rename is written as its two texts whenever the new text over the old
// bytes gives the new bytes, as load and the editor rename; only a change of
// the tail is written in hex. apply reads both, the text form by the text.
TEST_F(WeaponsDatInputs, ChangeSetsWriteARenameAsText) {
    ASSERT_EQ(0, Run("edit Weapons.dat \"name='Gun'\" --where \"row==3\" -o renamed.dat").status);
    fs::copy_file(dir / "Weapons.dat", dir / "zeroed.dat");
    Rename("zeroed.dat", 3, "Gun");
    fs::copy_file(dir / "Weapons.dat", dir / "other tail.dat");
    Rename("other tail.dat", 3, "Gun D21");
    const std::string header = "row,weapon,column,from,to\n";
    const std::string text_form = header + "3,Gun D21,name,Gun D21,Gun\n";
    const std::string hex_form =
        header + "3,Gun D21,name_bytes," + kGunD21Bytes + ",47 75 6E 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
    const Result text = Run("diff --csv Weapons.dat renamed.dat");
    EXPECT_EQ(1, text.status);
    EXPECT_EQ(text_form, text.out);
    const Result hex = Run("diff --csv Weapons.dat zeroed.dat");
    EXPECT_EQ(1, hex.status);
    EXPECT_EQ(hex_form, hex.out);
    WriteText(dir / "text.csv", text_form);
    WriteText(dir / "hex.csv", hex_form);
    // Typed by hand, accented, as a spreadsheet saves it (Windows-1252).
    WriteText(dir / "typed.csv", header +
                                     "3,Gun D21,name,Gun D21,\xC9p\xE9"
                                     "e\n");
    const struct {
        const char* file;
        const char* change_set;
        int status;
        std::string stored;  // row 3's name in out.dat
        std::string err;
    } cases[] = {
        {"Weapons.dat", "text.csv", 0, std::string("Gun\0D21\0dddddddd", 16), ""},
        {"Weapons.dat", "hex.csv", 0, std::string("Gun\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), ""},
        {"Weapons.dat", "typed.csv", 0,
         std::string("\xC9p\xE9"
                     "e\0"
                     "21\0dddddddd",
                     16),
         "typed.csv:2: not UTF-8, so the file is read as Windows-1252\n"},
        {"renamed.dat", "text.csv", 0, std::string("Gun\0D21\0dddddddd", 16), ""},
        {"other tail.dat", "text.csv", 0, std::string("Gun\0D21\0\0\0\0\0\0\0\0", 16), ""},
        {"other tail.dat", "hex.csv", 1, "(no Weapons.dat)",
         "row 3 \"Gun D21\": name_bytes: other tail.dat has 47 75 6E 20 44 32 31 00 00 00 00 00 00 00 00 00, "
         "hex.csv " +
             kGunD21Bytes +
             " -> 47 75 6E 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
             "weapons-dat: 1 conflict, nothing written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.change_set);
        fs::remove(dir / "out.dat");
        const Result r = Run("apply '" + std::string(c.file) + "' " + c.change_set + " -o out.dat");
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(c.stored, StoredName("out.dat", 3));
    }
}

// Two mods that rename a weapon alike merge without a conflict, though one
// zeroed the tail and the other kept it: that tail change is taken, and the
// report has a line for the texts and one for the tail.
TEST_F(WeaponsDatInputs, TwoRenamesAlikeMergeWithoutConflict) {
    fs::copy_file(dir / "Weapons.dat", dir / "x.dat");
    Rename("x.dat", 1, "Laser");
    ASSERT_EQ(0, Run("edit Weapons.dat \"name='Laser'\" --where \"row==1\" -o y.dat").status);
    const Result r = Run("merge Weapons.dat x.dat y.dat -o out.dat --report report.csv");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(StoredName("x.dat", 1), StoredName("out.dat", 1));
    EXPECT_EQ(
        "row,weapon,column,base,x.dat,y.dat,result,from,by\n"
        "1,Gun B7,name,Gun B7,Laser,Laser,Laser,\"x.dat;y.dat\",only\n"
        "1,Gun B7,name_bytes,47 75 6E 20 42 37 00 62 62 62 62 62 62 62 62 62,"
        "4C 61 73 65 72 00 00 00 00 00 00 00 00 00 00 00,,4C 61 73 65 72 00 00 00 00 00 00 00 00 00 00 00,x.dat,only\n",
        Text(dir / "report.csv"));
    // Renamed differently, the line shows the names as text alone.
    ASSERT_EQ(0, Run("edit Weapons.dat \"name='Sniper'\" --where \"row==1\" -o z.dat").status);
    const Result conflict = Run("merge Weapons.dat x.dat z.dat -o out2.dat");
    EXPECT_EQ(1, conflict.status);
    EXPECT_EQ(
        "row 1 \"Gun B7\": name: Weapons.dat has \"Gun B7\", x.dat \"Laser\", z.dat \"Sniper\"\n"
        "weapons-dat: 1 conflict, nothing written\n",
        conflict.err);
}

// The same mod twice would count its changes twice and give the report two
// columns of one name: refused, however it is named.
TEST_F(WeaponsDatInputs, TheSameModTwiceIsRefused) {
    fs::copy_file(dir / "Weapons.dat", dir / "a.dat");
    fs::create_symlink("a.dat", dir / "link.dat");
    for (const char* mods : {"a.dat a.dat", "a.dat ./a.dat", "a.dat golden.csv link.dat"}) {
        SCOPED_TRACE(mods);
        const Result r = Run("merge Weapons.dat " + std::string(mods) + " -o out.dat --report report.csv");
        EXPECT_EQ(2, r.status);
        EXPECT_EQ(0u, r.err.find("weapons-dat: the MOD a.dat is given twice")) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
        EXPECT_FALSE(fs::exists(dir / "report.csv"));
    }
}

// A change set is for the weapon it names: on a reshuffled table it would
// otherwise land on whatever row holds the from value.
TEST_F(WeaponsDatInputs, ChangeSetMustBeForTheWeaponInItsRow) {
    fs::copy_file(dir / "Weapons.dat", dir / "Reshuffled.dat");
    Rename("Reshuffled.dat", 3, "Laser");
    // A name change is of all 16 bytes, so the renamed row holds just its name.
    fs::copy_file(dir / "Weapons.dat", dir / "Plain.dat");
    Rename("Plain.dat", 3, "Gun D21");
    WriteText(dir / "buff.csv", "row,weapon,column,from,to\n3,Gun D21,damage,10524,1000\n");
    WriteText(dir / "rename.csv", "row,weapon,column,from,to\n3,Gun D21,name,Gun D21,Laser\n3,Gun D21,ammo,9547,1\n");
    const struct {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"apply Reshuffled.dat buff.csv -o out.dat", 1,
         "row 3: the change set buff.csv is for \"Gun D21\", Reshuffled.dat has \"Laser\"\n"
         "weapons-dat: 1 conflict, nothing written\n"},
        {"apply Weapons.dat buff.csv -o out.dat", 0, ""},
        // Renamed by the change set itself: applied again, it changes nothing.
        {"apply Plain.dat rename.csv -o out.dat", 0, ""},
        {"apply Reshuffled.dat rename.csv -o out.dat", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(dir / "out.dat");
        const Result r = Run(c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(c.status == 0, fs::exists(dir / "out.dat"));
    }
    EXPECT_EQ(std::string("Laser\0\0\0\0\0\0\0\0\0\0\0", 16), StoredName("out.dat", 3));
}

TEST_F(WeaponsDatInputs, CsvWithoutRowColumnSaysHowItsLinesArePlaced) {
    std::vector<std::vector<std::string>> rows = GoldenCells();
    for (auto& row : rows) row.erase(row.begin());
    const Result r = Load(JoinedCsv(rows));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("in.csv:1: no row column, so the lines are rows 0..25 in file order\n", r.err);
    EXPECT_EQ(ReadBytes(dir / "golden.dat"), ReadBytes(dir / "in.dat"));
}

// The files other programs write load as the dump they came from.
TEST_F(WeaponsDatInputs, WhatSpreadsheetsAndEditorsWrite) {
    const std::string golden = Text(GOLDEN_CSV);
    const std::string semicolons = ReplacedAll(golden, ",", ";");
    std::string spaced_header = golden;
    spaced_header.replace(0, golden.find('\n'),
                          " " + ReplacedAll(golden.substr(0, golden.find('\n')), ",", " , ") + "\t");
    const struct {
        const char* what;
        std::string csv;
        std::string err;
    } cases[] = {
        {"sep=; first line", "sep=;\n" + semicolons, ""},
        {"sep=; first line, CRLF", "sep=;\r\n" + ReplacedAll(semicolons, "\n", "\r\n"), ""},
        {"sep=, first line", "sep=,\n" + golden, ""},
        {"sep=<tab> first line", "sep=\t\n" + ReplacedAll(golden, ",", "\t"), ""},
        {"UTF-16 little-endian", Utf16(golden, false),
         "in.csv:1: UTF-16 little-endian (by its byte-order mark), converted to UTF-8\n"},
        {"UTF-16 big-endian", Utf16(golden, true),
         "in.csv:1: UTF-16 big-endian (by its byte-order mark), converted to UTF-8\n"},
        {"UTF-16 with sep=;", Utf16("sep=;\r\n" + ReplacedAll(semicolons, "\n", "\r\n"), false),
         "in.csv:1: UTF-16 little-endian (by its byte-order mark), converted to UTF-8\n"},
        {"CR-only line ends", ReplacedAll(golden, "\n", "\r"), ""},
        {"spaces around header names", spaced_header, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Load(c.csv);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(ReadBytes(dir / "golden.dat"), ReadBytes(dir / "in.dat"));
    }
}

// Line numbers count the sep= line and every kind of line end.
TEST_F(WeaponsDatInputs, LineNumbersOfOtherProgramsFiles) {
    const std::string bad = GoldenWith(3, "damage", "x");
    const struct {
        const char* what;
        std::string csv;
        std::string err;
    } cases[] = {
        {"sep= line", "sep=,\n" + bad,
         "in.csv:6: row 3: column damage: expected a whole number in 0..65535, got \"x\"\n"},
        {"CR-only", ReplacedAll(bad, "\n", "\r"),
         "in.csv:5: row 3: column damage: expected a whole number in 0..65535, got \"x\"\n"},
        {"UTF-16 CRLF", Utf16(ReplacedAll(bad, "\n", "\r\n"), true),
         "in.csv:1: UTF-16 big-endian (by its byte-order mark), converted to UTF-8\n"
         "in.csv:5: row 3: column damage: expected a whole number in 0..65535, got \"x\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Load(c.csv);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ(c.err, r.err);
    }
}

// A CR inside a quoted name stays in it; outside quotes it ends the line.
TEST_F(WeaponsDatInputs, CarriageReturnInsideQuotesIsText) {
    std::vector<std::vector<std::string>> rows = GoldenCells();
    rows[1][ColumnAt("name")] = "\"a\rb\"";
    rows[1][ColumnAt("name_bytes")] = "";
    const Result cr = Load(ReplacedAll(JoinedCsv(rows), "\n", "\r"));
    EXPECT_EQ(0, cr.status) << cr.err;
    EXPECT_EQ(std::string("a\rb\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), StoredName("in.dat", 0));
}

// A change set is read as load reads a CSV.
TEST_F(WeaponsDatInputs, ChangeSetsAsSpreadsheetsWriteThem) {
    const struct {
        const char* what;
        std::string csv;
        std::string err;
    } cases[] = {
        {"as diff --csv writes it", "row,weapon,column,from,to\n3,Gun D21,damage,10524,1000\n", ""},
        {"semicolons, columns in another order and case, a column of notes",
         "TO;From;column;Weapon;ROW;notes\n1000;10524;damage;Gun D21;3;buffed\n",
         "c.csv:1: column #6 \"notes\" is not one of the change set's: ignored\n"},
        {"tabs and CRLF", "row\tweapon\tcolumn\tfrom\tto\r\n3\tGun D21\tdamage\t10524\t1000\r\n", ""},
        {"sep=; and spaces around the names", "sep=;\n row ; weapon ;column;from ; to\n3;Gun D21;damage;10524;1000\n",
         ""},
        {"UTF-16", Utf16("row,weapon,column,from,to\r\n3,Gun D21,damage,10524,1000\r\n", false),
         "c.csv:1: UTF-16 little-endian (by its byte-order mark), converted to UTF-8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(dir / "c.csv", c.csv);
        fs::remove(dir / "out.dat");
        const Result r = Run("apply Weapons.dat c.csv -o out.dat");
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ("row 3 \"Gun D21\": damage 10524 -> 1000\n", Run("diff Weapons.dat out.dat").out);
    }
    WriteText(dir / "c.csv", "row;column;from;to\n3;damage;10524;1000\n");
    const Result missing = Run("apply Weapons.dat c.csv -o out.dat");
    EXPECT_EQ(2, missing.status);
    EXPECT_EQ("c.csv:1: the column weapon is missing\n", missing.err);
}

// Characters that look like a digit, a minus or a space but aren't.
TEST_F(WeaponsDatInputs, LookAlikesAreNamedByCodePoint) {
    const struct {
        const char* column;
        std::string cell;
        std::string got;
    } cases[] = {
        {"id", "\u221240", "expected a whole number in -128..127, got \"\u221240\" (U+2212 MINUS SIGN is not \"-\")"},
        {"damage", "1\u00A0000",
         "expected a whole number in 0..65535, got \"1\u00A0000\" (U+00A0 NO-BREAK SPACE is not \" \")"},
        {"damage", "\u00A0100",
         "expected a whole number in 0..65535, got \"\u00A0100\" (U+00A0 NO-BREAK SPACE is not \" \")"},
        {"ammo", "\uFF11\uFF10",
         "expected a whole number in 0..65535, got \"\uFF11\uFF10\" (U+FF11 FULLWIDTH DIGIT ONE is not \"1\")"},
        {"val3", "9\uFF19",
         "expected a whole number in 0..255, got \"9\uFF19\" (U+FF19 FULLWIDTH DIGIT NINE is not \"9\")"},
        {"val3", "x", "expected a whole number in 0..255, got \"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const Result r = Load(GoldenWith(3, c.column, c.cell));
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("in.csv:5: row 3: column " + std::string(c.column) + ": " + c.got + "\n", r.err);
    }
}

TEST_F(WeaponsDatInputs, CsvOnStandardInputWhereOnlyAWeaponsDatIsRead) {
    fs::copy_file(GOLDEN_CSV, dir / "weapons.csv");
    WriteText(dir / "garbage", kWeaponsHeader + std::string(36, 'x'));
    const std::string hint =
        "weapons-dat: standard input: not a Weapons.dat (CSV on standard input? give it as a .csv file)\n";
    EXPECT_EQ(hint, Run("dump -", "weapons.csv").err);
    // diff takes either form on standard input: the CSV is the sample's.
    const Result diff = Run("diff - Weapons.dat", "weapons.csv");
    EXPECT_EQ(0, diff.status);
    EXPECT_EQ("", diff.err);
    // Not a CSV: the reason, and no hint; nor for a CSV by a name, which is
    // told by its name.
    EXPECT_EQ("weapons-dat: standard input: not a Weapons.dat: too short: 40 bytes, expected at least 1330\n",
              Run("dump -", "garbage").err);
    fs::copy_file(GOLDEN_CSV, dir / "weapons.txt");
    const std::string err = Run("dump weapons.txt").err;
    EXPECT_EQ(0u, err.find("weapons-dat: weapons.txt: not a Weapons.dat: ")) << err;
    EXPECT_EQ(std::string::npos, err.find("CSV on standard input")) << err;
}

TEST_F(WeaponsDatInputs, MergeDriverNamesTheSideThatIsNoWeaponsDat) {
    WriteText(dir / "broken", kWeaponsHeader + "not a weapons file");
    fs::copy_file(dir / "Weapons.dat", dir / "ours");
    const Result r = Run("merge-driver Weapons.dat ours broken 'Data/Weapons.dat'");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(
        "weapons-dat: Data/Weapons.dat (theirs): not a Weapons.dat: too short: 22 bytes, expected at least 1330\n"
        "weapons-dat: Data/Weapons.dat: not merged, left as in ours\n",
        r.err);
    EXPECT_EQ(ReadBytes(dir / "Weapons.dat"), ReadBytes(dir / "ours"));
    EXPECT_EQ("weapons-dat: broken (base): not a Weapons.dat: too short: 22 bytes, expected at least 1330\n",
              Run("merge-driver broken ours Weapons.dat").err);
}

// Hostile inputs within the size limit: a bounded number of messages, the
// last one counting the rest.
TEST_F(WeaponsDatInputs, AtMostAHundredProblemLines) {
    const std::string header = Lines(Text(GOLDEN_CSV))[0] + "\n";
    std::string bad_lines = header;
    int lines = 0;
    for (; bad_lines.size() + 2 <= (1u << 20); ++lines) bad_lines += "x\n";
    const struct {
        const char* what;
        std::string csv;
        std::size_t problems;  // all there are; 0 for no count
        std::string first;
    } cases[] = {
        // Each line's row is bad, and then every row is missing.
        {"524,000 bad lines", bad_lines, static_cast<std::size_t>(lines) + 26,
         "in.csv:2: column row: expected a whole number in 0..25, got \"x\""},
        {"1 MiB of commas", std::string(1u << 20, ','), 0,
         "in.csv: no header line: the file has nothing but separators and spaces"},
        {"a header then a million commas", header + std::string(1000000, ','), 0, "in.csv: no line for row 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Load(c.csv);
        EXPECT_EQ(2, r.status);
        const std::vector<std::string> said = Lines(r.err);
        ASSERT_FALSE(said.empty());
        EXPECT_LE(said.size(), 101u);
        EXPECT_EQ(c.first, said[0].substr(0, c.first.size()));
        if (c.problems > 0) {
            ASSERT_EQ(101u, said.size());
            EXPECT_EQ("\u2026 and " + std::to_string(c.problems - 100) + " more problems", said.back());
        }
    }
}

// A cell of the whole 1 MiB a CSV may have, in bytes that each become an
// escaped character: the message shows 60 of them, not six megabytes.
TEST_F(WeaponsDatInputs, AHugeCellIsQuotedShort) {
    const std::vector<std::string> golden = Lines(Text(GOLDEN_CSV));
    const std::string header = golden[0] + "\n";
    const std::size_t name_at = golden[1].find("Gun A0");
    // The cell's 0x81 bytes go between `before` and `after`, up to the limit.
    const struct {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"a line of one cell", header, "\n"},
        {"a name", header + golden[1].substr(0, name_at), golden[1].substr(name_at + 6) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t cell = (1u << 20) - c.before.size() - c.after.size();
        const Result r = Load(c.before + std::string(cell, '\x81') + c.after);
        EXPECT_EQ(2, r.status);
        EXPECT_LT(r.err.size(), 4096u) << r.err.substr(0, 4096);
        EXPECT_NE(std::string::npos, r.err.find("\\u0081\"\u2026 (" + std::to_string(cell) + " characters)")) << r.err;
        EXPECT_FALSE(fs::exists(dir / "in.dat"));
    }
}

// apply stops at the first change set with problems, as merge stops at the
// first bad mod.
TEST_F(WeaponsDatInputs, ApplyStopsAtTheFirstBrokenChangeSet) {
    std::string broken = "row,weapon,column,from,to\n";
    while (broken.size() < (1u << 19)) broken += "x,Gun,damage,1,2\n";
    std::string args = "apply Weapons.dat";
    for (int i = 0; i < 20; ++i) {
        WriteText(dir / ("broken " + std::to_string(i) + ".csv"), broken);
        args += " 'broken " + std::to_string(i) + ".csv'";
    }
    const Result r = Run(args + " -o out.dat");
    EXPECT_EQ(2, r.status);
    const std::vector<std::string> said = Lines(r.err);
    ASSERT_EQ(101u, said.size());
    for (std::size_t i = 0; i + 1 < said.size(); ++i) EXPECT_EQ(0u, said[i].find("broken 0.csv:")) << said[i];
    EXPECT_EQ(0u, said.back().find("\u2026 and "));
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

// The characters of bytes 0x80..0xFF as the WHATWG Encoding Standard's
// index-windows-1252 lists them (pointer = byte - 0x80), copied from the
// standard; below 0x80 every byte is its ASCII character.
constexpr char32_t kWhatwgWindows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (c < 0x800) return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

std::string WhatwgChar(unsigned char b) {
    return b < 0x80 ? std::string(1, static_cast<char>(b)) : Utf8Of(kWhatwgWindows1252[b - 0x80]);
}

std::string QuotedCsvCell(const std::string& text) {
    if (text.find_first_of(",;\t\"\r\n") == std::string::npos) return text;
    return "\"" + ReplacedAll(text, "\"", "\"\"") + "\"";
}

// Bytes 1..255, 16 to a name, in rows 0..15: the CSV spelling each as the
// standard has it loads to those bytes and is what dump writes of them.
TEST_F(WeaponsDatInputs, EveryByteIsItsWindows1252CharacterBothWays) {
    std::vector<std::vector<std::string>> rows = GoldenCells();
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    for (int row = 0; row < 16; ++row) {
        const std::string bytes = all.substr(16 * row, 16);
        std::string text, hex;
        for (std::size_t i = 0; i < kNameSize; ++i) {
            const unsigned char b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
            if (b) text += WhatwgChar(b);
            char pair[4];
            std::snprintf(pair, sizeof pair, "%s%02X", i ? " " : "", b);
            hex += pair;
        }
        rows[1 + row][ColumnAt("name")] = QuotedCsvCell(text);
        rows[1 + row][ColumnAt("name_bytes")] = hex;
    }
    const std::string csv = JoinedCsv(rows);
    const Result load = Load(csv);
    ASSERT_EQ(0, load.status) << load.err;
    for (int row = 0; row < 16; ++row) {
        std::string expected = all.substr(16 * row, 16);
        expected.resize(kNameSize, '\0');
        EXPECT_EQ(expected, StoredName("in.dat", row)) << "row " << row;
    }
    EXPECT_EQ(csv, Run("dump in.dat").out);
}

// U+0080..U+009F are bytes only where Windows-1252 has no letter: 81 8D 8F
// 90 9D. Each other one is refused, named in an escape that shows it.
TEST_F(WeaponsDatInputs, ControlCharactersU0080ToU009F) {
    std::vector<char32_t> refused;
    for (char32_t c = 0x80; c <= 0x9F; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) refused.push_back(c);
    // More than one CSV has rows for.
    for (std::size_t first = 0; first < refused.size(); first += kWeaponCount) {
        std::vector<std::vector<std::string>> rows = GoldenCells();
        std::string expected;
        for (int row = 0; row < kWeaponCount && first + row < refused.size(); ++row) {
            const unsigned c = static_cast<unsigned>(refused[first + row]);
            rows[1 + row][ColumnAt("name")] = Utf8Of(c);
            rows[1 + row][ColumnAt("name_bytes")] = "";
            char line[160];
            std::snprintf(line, sizeof line,
                          "in.csv:%d: row %d: column name: U+%04X \"\\u%04X\" is not in Windows-1252, the names' "
                          "encoding: \"\\u%04X\"\n",
                          row + 2, row, c, c, c);
            expected += line;
        }
        const Result r = Load(JoinedCsv(rows));
        EXPECT_EQ(2, r.status);
        EXPECT_EQ(expected, r.err);
    }
}

// Bytes that aren't UTF-8, overlong forms among them, make the file
// Windows-1252, each byte its character.
TEST_F(WeaponsDatInputs, MalformedUtf8IsReadAsWindows1252) {
    const char* const cases[] = {
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xC3",              // cut short
    };
    for (const char* bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::vector<std::vector<std::string>> rows = GoldenCells();
        rows[3][ColumnAt("name")] = bytes;
        rows[3][ColumnAt("name_bytes")] = "";
        const Result r = Load(JoinedCsv(rows));
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("in.csv:4: not UTF-8, so the file is read as Windows-1252\n", r.err);
        std::string expected = bytes;
        expected.resize(kNameSize, '\0');
        EXPECT_EQ(expected, StoredName("in.dat", 2));
    }
}

// With --raw-names nothing converts the text, so the CSV reader itself
// skips a UTF-8 byte-order mark.
TEST_F(WeaponsDatInputs, ByteOrderMarkWithRawNames) {
    const Result r = Load("\xEF\xBB\xBF" + Text(GOLDEN_CSV), "--raw-names");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(ReadBytes(dir / "golden.dat"), ReadBytes(dir / "in.dat"));
}

// A header that ',' and ';' split into as many known names: ',' is taken,
// the more common one.
TEST_F(WeaponsDatInputs, SeparatorTieGoesToTheComma) {
    const Result r = Load("row;x,id\n");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("in.csv:1: column #1 \"row;x\" is not one of the weapon table's: ignored; did you mean row?",
              Lines(r.err)[0]);
}

// A conflict names the weapon and the names it shows as text, not bytes.
TEST_F(WeaponsDatInputs, ConflictLinesShowNamesAsText) {
    Rename("Weapons.dat", 2,
           "\xC9p\xE9"
           "e");
    for (const auto& [file, name, damage] : {std::tuple{"a.dat",
                                                        "Fa\xE7"
                                                        "ade",
                                                        1},
                                             std::tuple{"b.dat",
                                                        "\xC7"
                                                        "a",
                                                        2}}) {
        fs::copy_file(dir / "Weapons.dat", dir / file);
        Rename(file, 2, name);
        Image image = ReadBytes(dir / file);
        image[RecordAt(2) + kStatAt] = static_cast<unsigned char>(damage);
        WriteBytes(dir / file, image);
    }
    const Result r = Run("merge Weapons.dat a.dat b.dat -o out.dat");
    EXPECT_EQ(1, r.status);
    const std::vector<std::string> said = Lines(r.err);
    ASSERT_EQ(3u, said.size()) << r.err;
    EXPECT_EQ(
        "row 2 \"\u00C9p\u00E9e\": name: Weapons.dat has \"\u00C9p\u00E9e\", a.dat \"Fa\u00E7ade\", b.dat \"\u00C7a\"",
        said[0]);
    EXPECT_EQ(0u, said[1].find("row 2 \"\u00C9p\u00E9e\": range: Weapons.dat has ")) << said[1];
}

// --prefer twice is refused, even where either would merge: which one a
// script meant can't be told, and nothing is written.
TEST_F(WeaponsDatInputs, PreferTwiceIsRefused) {
    for (const auto& [file, damage] : {std::pair{"a.dat", 1}, std::pair{"b.dat", 2}}) {
        Image image = ReadBytes(dir / "Weapons.dat");
        image[RecordAt(3) + kStatAt] = static_cast<unsigned char>(damage);
        WriteBytes(dir / file, image);
    }
    for (const char* options :
         {"--prefer earlier --prefer later", "--prefer later --prefer earlier", "--prefer=earlier --prefer later"}) {
        SCOPED_TRACE(options);
        const Result r = Run("merge Weapons.dat a.dat b.dat -o out.dat " + std::string(options));
        EXPECT_EQ(2, r.status);
        EXPECT_EQ(0u, r.err.find("weapons-dat: --prefer given twice\nusage: weapons-dat merge ")) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
    }
}

// The fingerprint of a file that isn't a Weapons.dat covers all of it, not
// just as much as a Weapons.dat has.
TEST_F(WeaponsDatInputs, TextconvFingerprintCoversTheWholeFile) {
    std::string bytes(3 * kImageSize, 'x');
    WriteText(dir / "a", bytes);
    bytes[2 * kImageSize] = 'y';
    WriteText(dir / "b", bytes);
    const Result a = Run("dump --textconv a"), b = Run("dump --textconv b");
    EXPECT_EQ(0, a.status);
    EXPECT_NE(std::string::npos, a.out.find("FNV-1a of its bytes: ")) << a.out;
    EXPECT_NE(a.out, b.out);
}

}  // namespace

// Standard input redirected from a file is an input like one named: no
// output lands on it, and "-" is never a file of that name.
TEST_F(WeaponsDatInputs, StandardInputFromAFileIsNeverWrittenOver) {
    ASSERT_EQ(0, Run("dump Weapons.dat -o t.csv").status);
    fs::copy_file(dir / "Weapons.dat", dir / "a.dat");
    WriteText(dir / "-", "a file named -");
    const std::string csv = Text(dir / "t.csv");
    const struct {
        const char* args;
        const char* input;
        const char* target;
        std::string err;
    } cases[] = {
        {"load - -o t.csv", "t.csv", "t.csv", "cannot write t.csv: it is the input standard input"},
        {"merge Weapons.dat - -o out.dat --report a.dat", "a.dat", "a.dat",
         "cannot write a.dat: it is the input standard input"},
        {"apply - t.csv -o a.dat", "a.dat", "a.dat", "cannot write a.dat: it is the input standard input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string before = Text(dir / c.target);
        const Result result = Run(c.args, c.input);
        EXPECT_EQ(2, result.status);
        EXPECT_NE(std::string::npos, result.err.find(c.err)) << result.err;
        EXPECT_EQ(before, Text(dir / c.target));
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
        EXPECT_EQ("a file named -", Text(dir / "-"));
    }
    // A pipe has no file to land on: written as before.
    EXPECT_EQ(0,
              RunShell("cd '" + dir.string() + "' && cat t.csv | '" WEAPONS_DAT_EXE "' load - -o t2.dat", root).status);
}

// A JSON input's names are text: --raw-names would store their UTF-8 bytes
// as the name, so a JSON table or change set is refused with it, by name or
// on standard input, and nothing is written; so is an output that is JSON by
// its name, which would hold the names as text all the same.
TEST_F(WeaponsDatInputs, RawNamesRefuseAJsonInput) {
    ASSERT_EQ(0, Run("dump Weapons.dat --json -o t.json").status);
    ASSERT_EQ(0, Run("dump Weapons.dat -o t.csv").status);
    ASSERT_EQ(0,
              Run("edit Weapons.dat name=\\\"\xC3\x89p\xC3\xA9\x65\\\" --where \"row == 2\" --json -o c.json").status)
        << Text(dir / "c.json");
    const struct {
        const char* args;
        const char* input;
        const char* err;
    } cases[] = {
        {"load t.json --raw-names -o out.dat", nullptr, "weapons-dat: t.json: a JSON input's names are text"},
        {"load - --raw-names -o out.dat", "t.json", "weapons-dat: standard input: a JSON input's names are text"},
        {"apply Weapons.dat c.json --raw-names -o out.dat", nullptr, "weapons-dat: c.json: a JSON input's names"},
        {"diff Weapons.dat t.json --raw-names", nullptr, "weapons-dat: t.json: a JSON input's names are text"},
        {"dump Weapons.dat --raw-names -o out.dat.json", nullptr, "weapons-dat: out.dat.json is JSON, whose names"},
        {"load t.csv --raw-names -o out.dat.jsonl", nullptr, "weapons-dat: out.dat.jsonl is JSON, whose names"},
        {"merge Weapons.dat t.csv -o out.dat --report r.json --raw-names", nullptr,
         "weapons-dat: r.json is JSON, whose names are text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result result = c.input ? Run(c.args, c.input) : Run(c.args);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(0u, result.err.find(c.err)) << result.err;
        for (const char* out : {"out.dat", "out.dat.json", "out.dat.jsonl", "r.json"})
            EXPECT_FALSE(fs::exists(dir / out)) << out;
    }
}
