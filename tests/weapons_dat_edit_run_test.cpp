// weapons-dat edit and merge --report, run as a person runs them on the
// sample: the bytes each edit writes, its messages, its three outputs, and
// the report's lines.
#include <gtest/gtest.h>

#include <cstring>

#include "table_codec.h"
#include "table_fixture.h"
#include "weapons_dat_cli_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// One expected cell after an edit: the column is looked up by name through ColumnNamed, so a case
// may spell it as the tool's column list has it.
struct Set {
    int row;
    const char* column;
    int value;
};

// The sample as the codec writes it with `sets` made and row `named`
// renamed to `name` the way load does: the text and its NUL over the stored
// bytes.
Image Expected(const std::vector<Set>& sets, int named = -1, const char* name = "") {
    // Starting from the decoded sample keeps every untouched cell and each name's stored bytes, so
    // the expected image differs from the sample only where the sets and the rename put a change.
    Table table = DecodedTable(SampleImage().data());
    for (const Set& set : sets) NumberCell(table, set.row, Columns()[ColumnNamed(set.column)]) = set.value;
    // Copying strlen + 1 bytes writes the text and its NUL only, so the stored bytes after the NUL
    // stay as the sample has them, as load leaves them.
    if (named >= 0) std::memcpy(table.name[named], name, std::strlen(name) + 1);
    // Re-encoding the edited table gives the whole file the tool must write, so a test fails on
    // any byte changed outside the cells named.
    const std::string image = EncodedTable(table);
    return Image(image.begin(), image.end());
}

// The two lines edit prints after a usage mistake. Messages about the command line end with them,
// but mistakes inside an assignment or condition do not.
const std::string kEditUsage =
    "usage: weapons-dat edit FILE ASSIGNMENT... [--where CONDITION] [--clamp] [--csv|--json] [-o OUT]\n"
    "More: weapons-dat help edit\n";

// The line under a quoted argument, its caret after `spaces`.
std::string Caret(std::size_t spaces) { return std::string(spaces, ' ') + "^\n"; }

// The last line a successful edit writes to standard error, for example Summary("1 weapon matches,
// 1 field changes").
std::string Summary(const std::string& counts) { return "weapons-dat: " + counts + "\n"; }

// Each case writes to out.dat and compares the whole file with Expected. Results round halves away
// from zero: row 3's damage 10524 * 1.2 = 12628.8 becomes 12629, and in the third case 10 * 1.15 =
// 11.5 gives 12, -2.5 gives -3, 2.5 gives 3 and 977 * 1.2 = 1172.4 gives 1172.
TEST_F(WeaponsDatRun, EachEditWritesTheseBytes) {
    const struct {
        // Each assignment is one quoted argument, with or without spaces around its operator.
        // Function and column names match in any case, as MAX and VAL14 show.
        std::string args;
        // Lists only cells whose value changes. In "range=ammo" "ammo=range", both right-hand
        // sides read row 0 as it was before either write, so the two values swap to 1954 and 0.
        // damage=damage changes nothing although three weapons match.
        std::vector<Set> sets;
        // Weapons matched and fields changed are counted apart. Precedence is shown by numbers: 1
        // + 2 * 3 = 7, (1+2)*3 = 9, 10-4-3 = 3 left to right, 100/10/2 = 5, and -(5 - 2) * 2 = -6.
        const char* summary;
        // The row renamed, or -1 for none. A rename counts as a field, so name='Laser' with
        // damage=1 on row 3 gives "2 fields change".
        int named = -1;
        // The bytes stored for the rename. The UTF-8 argument of the first of the last two cases
        // is stored one byte per character, and the Windows-1252 argument is stored as given.
        const char* name = "";
    } cases[] = {
        {"\"damage*=1.2\" --where \"row == 3\"", {{3, "damage", 12629}}, "1 weapon matches, 1 field changes"},
        {"\"damage += 1\" \"ammo-=7\" \"range /= 2\" --where \"row == 5\"",
         {{5, "damage", 15587}, {5, "ammo", 14602}, {5, "range", 32768}},
         "1 weapon matches, 3 fields change"},
        {"\"val0=10*1.15\" \"ammo = 977*1.2\" \"id=-2.5\" \"unkn0=2.5\" --where \"row==1\"",
         {{1, "val0", 12}, {1, "ammo", 1172}, {1, "id", -3}, {1, "unkn0", 3}},
         "1 weapon matches, 4 fields change"},
        {"\"damage = 1 + 2 * 3\" \"ammo=(1+2)*3\" \"range=10-4-3\" \"unkn0=100/10/2\" \"id = -(5 - 2) * 2\" "
         "--where \"row==0\"",
         {{0, "damage", 7}, {0, "ammo", 9}, {0, "range", 3}, {0, "unkn0", 5}, {0, "id", -6}},
         "1 weapon matches, 5 fields change"},
        {"\"range=ammo\" \"ammo=range\" --where \"row==0\"",
         {{0, "range", 1954}, {0, "ammo", 0}},
         "1 weapon matches, 2 fields change"},
        {"\"overheat=min(overheat, 500)\" --where \"row < 2\"",
         {{0, "overheat", 500}, {1, "overheat", 500}},
         "2 weapons match, 2 fields change"},
        {"\"recover = MAX(recover, 10000, unkn0)\" \"val1=floor(val1/2)\" \"val2=ceil(val2/4)\" \"val3=round(val3/2)\" "
         "\"val4=0x1F\" \"VAL14 = 255\" --where \"row==0\"",
         {{0, "recover", 10000}, {0, "val1", 18}, {0, "val2", 19}, {0, "val3", 56}, {0, "val4", 31}, {0, "val14", 255}},
         "1 weapon matches, 6 fields change"},
        {"\"val5 = 1\" --where \"name like 'GUN ?1?'\"", {{2, "val5", 1}}, "1 weapon matches, 1 field changes"},
        {"\"val5 = row\" --where \"name like '*ong' or name like 'gun a*'\"",
         {{0, "val5", 0}, {4, "val5", 4}},
         "2 weapons match, 2 fields change"},
        // a or b and c: a or (b and c).
        {"\"val6=1\" --where \"row == 0 or row == 1 and row == 2\"",
         {{0, "val6", 1}},
         "1 weapon matches, 1 field changes"},
        {"\"val6=1\" --where \"not row > 0 and not row < 0\"", {{0, "val6", 1}}, "1 weapon matches, 1 field changes"},
        {"\"damage=damage\" --where \"row < 3\"", {}, "3 weapons match, 0 fields change"},
        {"\"name='Laser'\" \"damage=1\" --where \"name == 'Gun D21'\"",
         {{3, "damage", 1}},
         "1 weapon matches, 2 fields change",
         3,
         "Laser"},
        {"\"name = \\\"Tr\xC3\xA8s long nom X\\\"\" --where \"row == 4\"",
         {},
         "1 weapon matches, 1 field changes",
         4,
         "Tr\xE8s long nom X"},
        // As a Command Prompt passes it: Windows-1252, not UTF-8.
        {"\"name='\xC9p\xE9"
         "e'\" --where \"row == 4\"",
         {},
         "1 weapon matches, 1 field changes",
         4,
         "\xC9p\xE9"
         "e"},
    };
    // like matches without regard to case and ? stands for one character: 'GUN ?1?' picks row 2
    // alone. not binds tighter than and, and and binds tighter than or, so only row 0 passes the
    // two precedence cases.
    for (const auto& c : cases) {
        // Names the exact command in any failure, so the failing case of the table can be found.
        SCOPED_TRACE("weapons-dat edit Weapons.dat " + c.args);
        // Removing the previous case's output means a run that writes nothing cannot pass on an
        // older out.dat.
        fs::remove(dir / "out.dat");
        // Writing to out.dat, not onto the input, keeps Weapons.dat as the sample for the next
        // case.
        const Result result = Run("edit Weapons.dat " + c.args + " -o out.dat");
        EXPECT_EQ(0, result.status);
        // With -o, no preview goes to standard output; only the summary goes to standard error.
        EXPECT_EQ("", result.out);
        EXPECT_EQ(Summary(c.summary), result.err);
        EXPECT_TRUE(SameImage(Expected(c.sets, c.named, c.name), ReadBytes(dir / "out.dat")));
    }
}

// The whole edit is refused, not only the bad cells. On row 3, damage 10524 * 10 = 105240 and id
// -56 - 100 = -156 are out of range; on row 4, damage 130550 is. Row 4's id of -116 and each
// val0=1 are in range, yet they are not written either, and the error count is 3.
TEST_F(WeaponsDatRun, OutOfRangeRefusedOrClamped) {
    const std::string refused =
        "weapons-dat: edit: row 3 \"Gun D21\": damage would be 105240, outside 0..65535\n"
        "weapons-dat: edit: row 3 \"Gun D21\": id would be -156, outside -128..127\n"
        "weapons-dat: edit: row 4 \"SixteenCharsLong\": damage would be 130550, outside 0..65535\n"
        "weapons-dat: edit: 3 errors, nothing written\n";
    const Result without =
        Run("edit Weapons.dat \"damage*=10\" \"id-=100\" \"val0=1\" --where \"row==3 or row==4\" "
            "-o Weapons.dat");
    // The edit exits 2 with "nothing written", and the file named by -o, here the input itself,
    // keeps the sample's bytes.
    EXPECT_EQ(2, without.status);
    EXPECT_EQ(refused, without.err);
    EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat"));

    // With --clamp, the same edit pulls each out-of-range result to the bound it passed: 65535 for
    // damage and -128 for id. All 6 fields change, and the 3 clamped ones are counted in the
    // summary.
    const Result with =
        Run("edit Weapons.dat \"damage*=10\" \"id-=100\" \"val0=1\" --where \"row==3 or row==4\" "
            "--clamp -o Weapons.dat");
    EXPECT_EQ(0, with.status);
    EXPECT_EQ(Summary("2 weapons match, 6 fields change, 3 clamped"), with.err);
    EXPECT_TRUE(SameImage(Expected({{3, "damage", 65535},
                                    {3, "id", -128},
                                    {3, "val0", 1},
                                    {4, "damage", 65535},
                                    {4, "id", -116},
                                    {4, "val0", 1}}),
                          ReadBytes(dir / "Weapons.dat")));
    // Writing over the input must leave the directory with the same files as before, with no
    // temporary or extra output.
    EXPECT_EQ(before, Files());
}

// Every case exits 2, with nothing on standard output, Weapons.dat unchanged and no new file. The
// caret line counts from the quoted argument: "weapons-dat: edit: \"" is 20 characters, so
// character n gets Caret(19 + n). Character 10, for example, gives 29 spaces.
TEST_F(WeaponsDatRun, EachMistakeIsSaidAndNothingWritten) {
    const std::string columns =
        "columns: row, id, name, range, unkn0, ammo, damage, unkn1, unkn2, overheat, recover, val0, val1, val2, "
        "val3, val4, val5, val6, val7, val8, val9, val10, val11, val12, val13, val14\n";
    const struct {
        std::string args;
        // An argument longer than 60 characters is quoted by its first 60, then "…" and its full
        // length. "name='" plus 54 A's makes the 60, out of 107. The name inside the message is
        // cut the same way, to 60 of its 100 characters. The caret still counts from the
        // argument's start.
        std::string err;
    } cases[] = {
        {"\"damage*=1,2\"",
         "weapons-dat: edit: \"damage*=1,2\": expected a number, a column or \"(\" at character 10\n" + Caret(29)},
        {"\"dmg*=2\"",
         "weapons-dat: edit: \"dmg*=2\": no column named dmg at character 1; the grid's \"Dmg\" "
         "column is unkn0\n" +
             Caret(20)},
        {"\"damage=1\" \"dammage=1\"",
         "weapons-dat: edit: \"dammage=1\": no column named dammage at character 1; did you mean damage?\n" +
             Caret(20)},
        {"\"damage=12e3\"",
         "weapons-dat: edit: \"damage=12e3\": exponents aren't read at character 8; write 12000\n" + Caret(27)},
        {"\"damage=1\" --where \"name like 'C:\\\\Gun'\"",
         "weapons-dat: edit: \"name like 'C:\\\\Gun'\": in like, \"\\\" goes before *, ? or \\ to match that "
         "character: \\\\ for a \"\\\" at character 11\n" +
             Caret(30)},
        {"\"damage=pow(2, 3)\"", "weapons-dat: edit: \"damage=pow(2, 3)\": no function named pow at character 8\n" +
                                     Caret(27) + "functions: min, max, floor, ceil, round\n"},
        {"\"damage = ammo *\"",
         "weapons-dat: edit: \"damage = ammo *\": expected a number, a column or \"(\" at character 16\n" + Caret(35)},
        {"\"damage=(ammo+1\"",
         "weapons-dat: edit: \"damage=(ammo+1\": \"(\" without its \")\" at character 8\n" + Caret(27)},
        {"\"damage='x'\"",
         "weapons-dat: edit: \"damage='x'\": a text where a number belongs at character 8\n" + Caret(27)},
        {"\"damage=1\" --where \"damage like '1*'\"",
         "weapons-dat: edit: \"damage like '1*'\": like matches a text, such as name like 'Gun*' at character 1\n" +
             Caret(20)},
        {"\"damage=1\" --where \"ammo > 1 and\"",
         "weapons-dat: edit: \"ammo > 1 and\": expected a number, a column or \"(\" at character 13\n" + Caret(32)},
        {"\"row=1\"", "weapons-dat: edit: \"row=1\": row can be read but not assigned at character 1\n" + Caret(20)},
        {"\"damage=1\" \"Damage*=2\"",
         "weapons-dat: edit: \"Damage*=2\": damage is assigned twice at character 1\n" + Caret(20)},
        {"\"name='SeventeenCharsLong'\"",
         "weapons-dat: edit: \"name='SeventeenCharsLong'\": a name has at most 16 characters, got 18: "
         "\"SeventeenCharsLong\"\n"},
        // The argument at fault is quoted, not the first.
        {"\"damage=1\" \"ammo=2\" \"name='SeventeenCharsLong'\" \"range=3\"",
         "weapons-dat: edit: \"name='SeventeenCharsLong'\": a name has at most 16 characters, got 18: "
         "\"SeventeenCharsLong\"\n"},
        {"\"name='" + std::string(100, 'A') + "'\"",
         "weapons-dat: edit: \"name='" + std::string(54, 'A') +
             "\"\u2026 (107 characters): a name has at most 16 characters, got 100: \"" + std::string(60, 'A') +
             "\"\u2026 (100 characters)\n"},
        {"\"damage/=ammo-9547\" --where \"row >= 3 and row <= 4\"",
         "weapons-dat: edit: row 3 \"Gun D21\": damage: division by zero\n"
         "weapons-dat: edit: 1 error, nothing written\n"},
        {"\"damage=1\" --where \"1/(row-25) > 0\"",
         "weapons-dat: edit: row 25 \"Gun Z175\": --where: division by zero\n"
         "weapons-dat: edit: 1 error, nothing written\n"},
        {"", "weapons-dat: expected an assignment after the file, such as damage*=1.2\n" + kEditUsage},
        // A literal past its bounds, quoted as any argument is.
        {"\"damage=0x" + std::string(300, 'F') + "\"",
         "weapons-dat: edit: \"damage=0x" + std::string(51, 'F') +
             "\"\u2026 (309 characters): more digits than a number keeps: at most 13 significant hex digits at "
             "character 8\n" +
             Caret(27)},
        {"\"damage=1\" --where \"damage > 0x" + std::string(300, 'F') + "\"",
         "weapons-dat: edit: \"damage > 0x" + std::string(49, 'F') +
             "\"\u2026 (311 characters): more digits than a number keeps: at most 13 significant hex digits at "
             "character 10\n" +
             Caret(29)},
    };
    // -o names the input itself, so a refused edit that still wrote anything would show up in the
    // bytes checked below.
    for (const auto& c : cases) {
        SCOPED_TRACE("weapons-dat edit Weapons.dat " + c.args + " -o Weapons.dat");
        const Result result = Run("edit Weapons.dat " + c.args + " -o Weapons.dat");
        // Parse and range mistakes share exit 2. Only a condition that no weapon meets exits 1.
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(c.err, result.err);
        EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat"));
        EXPECT_EQ(before, Files());
    }
    // A missing input is reported with the system's error text, after weapons-dat's prefix.
    const Result missing = Run("edit missing.dat \"damage=1\"");
    EXPECT_EQ(2, missing.status);
    EXPECT_EQ("weapons-dat: cannot read missing.dat: No such file or directory\n", missing.err);
}

// A condition no weapon meets exits 1, as grep does, whichever output was
// asked for, and nothing is written.
TEST_F(WeaponsDatRun, NoWeaponMatchingExitsOneAndWritesNothing) {
    // Six output forms times three conditions gives 18 runs. 'gun d21' meets nothing because ==
    // compares names with case, and the row is "Gun D21", while like ignores case. row > 25 is
    // past the last row, which is 25. not row >= 0 holds for no row.
    for (const char* output : {"", " --csv", " -o out.dat", " -o out.csv", " -o Weapons.dat", " --csv -o out.csv"}) {
        for (const char* where : {"name == 'gun d21'", "row > 25", "not row >= 0"}) {
            const std::string args = std::string("edit Weapons.dat \"damage=1\" --where \"") + where + "\"" + output;
            SCOPED_TRACE(args);
            const Result result = Run(args);
            EXPECT_EQ(1, result.status);
            EXPECT_EQ("", result.out);
            // The message is the same whether a preview, a change set or a file was asked for.
            // Standard output stays empty even for --csv, so no header is printed.
            EXPECT_EQ("weapons-dat: no weapon matches, nothing written\n", result.err);
            EXPECT_EQ(before, Files());
            EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat"));
        }
    }
}

TEST_F(WeaponsDatRun, PreviewChangeSetAndResultAgree) {
    // Row 3's damage goes from 10524 to 12628.8, which becomes 12629, and row 25's from 670 to
    // 804. Both rows are also renamed, so 2 weapons match and 4 fields change.
    const std::string edit = "edit Weapons.dat \"damage*=1.2\" \"name='Laser'\" --where \"row == 3 or row == 25\"";
    const std::string summary = Summary("2 weapons match, 4 fields change");
    // With neither -o nor --csv, the edit only previews on standard output and writes no file.
    const Result preview = Run(edit);
    EXPECT_EQ(0, preview.status);
    EXPECT_EQ(summary, preview.err);
    EXPECT_EQ(before, Files());
    const Result csv = Run(edit + " --csv");
    EXPECT_EQ(0, csv.status);
    EXPECT_EQ(summary, csv.err);
    EXPECT_EQ(before, Files());
    // The change set lists each row's changes in column order, name before damage, not in the
    // order they were assigned.
    EXPECT_EQ(
        "row,weapon,column,from,to\n"
        "3,Gun D21,name,Gun D21,Laser\n"
        "3,Gun D21,damage,10524,12629\n"
        "25,Gun Z175,name,Gun Z175,Laser\n"
        "25,Gun Z175,damage,670,804\n",
        csv.out);
    // This is the file the preview and the change set are both checked against.
    const Result written = Run(edit + " -o out.dat");
    EXPECT_EQ(0, written.status);
    EXPECT_EQ(summary, written.err);
    // The preview is diff's, and apply of the change set writes what -o does.
    EXPECT_EQ(Run("diff Weapons.dat out.dat").out, preview.out);
    // Written with -o, the change set is what it printed.
    EXPECT_EQ(0, Run(edit + " --csv -o changes.csv").status);
    // The change set written with -o is the same text that --csv printed.
    EXPECT_EQ(csv.out, Text(dir / "changes.csv"));
    EXPECT_EQ(0, Run("apply Weapons.dat changes.csv -o applied.dat").status);
    // Applying the change set to the sample gives the same bytes as the edit written with -o.
    EXPECT_EQ(ReadBytes(dir / "out.dat"), ReadBytes(dir / "applied.dat"));
    // The preview describes the same four changes as the CSV, one per line, with names quoted and
    // "->" between the old and new values.
    EXPECT_EQ(
        "row 3 \"Gun D21\": name \"Gun D21\" -> \"Laser\"\n"
        "row 3 \"Gun D21\": damage 10524 -> 12629\n"
        "row 25 \"Gun Z175\": name \"Gun Z175\" -> \"Laser\"\n"
        "row 25 \"Gun Z175\": damage 670 -> 804\n",
        preview.out);
}

TEST_F(WeaponsDatRun, ACsvInAndOutAndStandardInput) {
    const std::string edit = " \"damage*=1.2\" --where \"row == 3\"";
    // out.dat, the edit of the binary sample, is the reference for the CSV and piped runs below.
    ASSERT_EQ(0, Run("edit Weapons.dat" + edit + " -o out.dat").status);
    // A CSV input with a .csv output gives the same text that dump prints for the edited binary.
    const Result csv = Run("edit weapons.csv" + edit + " -o out.csv");
    EXPECT_EQ(0, csv.status);
    EXPECT_EQ(Summary("1 weapon matches, 1 field changes"), csv.err);
    EXPECT_EQ(Run("dump out.dat").out, Text(dir / "out.csv"));
    // "-" reads the input from standard input and "-o -" writes the encoded result to standard
    // output. The result is compared with out.dat read as text.
    const Result piped = Run("edit -" + edit + " -o - <Weapons.dat");
    EXPECT_EQ(0, piped.status);
    EXPECT_EQ(Text(dir / "out.dat"), piped.out);
    // A CSV with problems is said as load says it.
    const Result bad = Run("edit bad.csv" + edit + " -o out.dat");
    EXPECT_EQ(2, bad.status);
    // Only the load-style prefix (file, line, row and column) is checked, not the rest of the
    // message.
    EXPECT_NE(std::string::npos, bad.err.find("bad.csv:5: row 3: column damage:")) << bad.err;
}

// A mod that more than doubled some damage, set back to vanilla's with
// --ref, and the long way: the change set from the mod to vanilla, only its
// damage lines where the mod had doubled it, applied to the mod. Vanilla as a
// Weapons.dat, its CSV and its JSON.
TEST_F(WeaponsDatRun, AResetToVanillaIsTheLongWayInOneCall) {
    // The mod triples damage and adds 1 to ammo on rows 0 to 3, then adds 1 to damage on rows 20
    // and up. Only the tripled rows exceed twice vanilla's damage, so 4 weapons match below.
    ASSERT_EQ(0, Run("edit Weapons.dat \"damage*=3\" \"ammo+=1\" --where \"row < 4\" -o \"my mod.dat\"").status);
    ASSERT_EQ(0, Run("edit \"my mod.dat\" \"damage+=1\" --where \"row >= 20\" -o \"my mod.dat\"").status);
    ASSERT_EQ(0, Run("dump Weapons.dat --json -o vanilla.json").status);
    // diff exits 1 when the files differ. Its CSV lines read row,weapon,column,from,to.
    const Result diff = Run("diff \"my mod.dat\" Weapons.dat --csv");
    ASSERT_EQ(1, diff.status);
    std::string filtered;
    for (const std::string& line : Lines(diff.out)) {
        // In a line such as "3,Gun D21,damage,31572,10524", the last field is vanilla's value and
        // the one before it the mod's. The line counts as doubled if 31572 > 2 * 10524. The header
        // is kept because it is the first line added, while filtered is empty.
        const bool doubled = line.find(",damage,") != std::string::npos &&
                             std::stoi(line.substr(line.rfind(',', line.rfind(',') - 1) + 1)) >
                                 2 * std::stoi(line.substr(line.rfind(',') + 1));
        if (filtered.empty() || doubled) filtered += line + "\n";
    }
    WriteText(dir / "reset.csv", filtered);
    // The filtered change set puts back only the doubled damage. The ammo changes and the +1
    // damage stay in long.dat.
    ASSERT_EQ(0, Run("apply \"my mod.dat\" reset.csv -o long.dat").status);
    EXPECT_NE(ReadBytes(dir / "my mod.dat"), ReadBytes(dir / "long.dat"));
    // The listing is taken again so that it includes the mod, the JSON and the long-way files.
    before = Files();
    for (const char* vanilla : {"Weapons.dat", "weapons.csv", "vanilla.json"}) {
        SCOPED_TRACE(vanilla);
        fs::remove(dir / "short.dat");
        // One call reads each row's damage from the --ref file and uses the same test in --where.
        // Each vanilla form, whether binary, CSV or JSON, must give long.dat's bytes exactly.
        const Result reset = Run(std::string("edit \"my mod.dat\" \"damage=vanilla.damage\" --ref vanilla=") + vanilla +
                                 " --where \"damage > vanilla.damage * 2\" -o short.dat");
        EXPECT_EQ(0, reset.status);
        EXPECT_EQ(Summary("4 weapons match, 4 fields change"), reset.err);
        EXPECT_EQ(ReadBytes(dir / "long.dat"), ReadBytes(dir / "short.dat"));
    }
    // Names compare as texts, there as here.
    const Result renamed = Run("edit \"my mod.dat\" \"name='Laser'\" --where \"row == 3\" -o \"my mod.dat\"");
    ASSERT_EQ(0, renamed.status);
    const Result differ =
        Run("show \"my mod.dat\" --ref v=Weapons.dat --where \"name != v.name or v.name like 'gun z*'\" --columns id");
    EXPECT_EQ(0, differ.status);
    EXPECT_EQ("row,id,name\n3,-56,Laser\n25,110,Gun Z175\n", differ.out);
}

// A mod's names set back to vanilla's with name=vanilla.name, and the long
// way: the change set from the mod to vanilla, only its name lines, applied
// to the mod. All 16 bytes come back: a renamed weapon's, a 16-character
// name's, and a name whose tail alone differs. Vanilla as a Weapons.dat, its
// CSV and its JSON.
TEST_F(WeaponsDatRun, ANameResetToVanillaIsTheLongWayInOneCall) {
    // Row 3's sixteen stored name bytes. The replacement changes only the last eight, so the
    // name's text is the same and only name_bytes shows the difference.
    const std::string tail = "47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 64";  // row 3's, Gun D21
    // The mod is loaded from the golden CSV with that one change, so load keeps the changed bytes.
    WriteText(dir / "mod.csv", Replaced(Text(GOLDEN_CSV), tail, "47 75 6E 20 44 32 31 00 65 65 65 65 65 65 65 65"));
    ASSERT_EQ(0, Run("load mod.csv -o mod.dat").status);
    // Row 5 gets a rename and damage 1. Row 7 gets a 16-character name, which fills all its stored
    // bytes.
    ASSERT_EQ(0, Run("edit mod.dat \"name='Laser'\" \"damage=1\" --where \"row == 5\" -o mod.dat").status);
    ASSERT_EQ(0, Run("edit mod.dat \"name='SixteenCharsLong'\" --where \"row == 7\" -o mod.dat").status);
    ASSERT_EQ(0, Run("dump Weapons.dat --json -o vanilla.json").status);
    const Result diff = Run("diff mod.dat Weapons.dat --csv");
    ASSERT_EQ(1, diff.status);
    std::string names;
    // The kept lines are the header plus rows 5 and 7's name lines and row 3's name_bytes line,
    // which makes 4.
    for (const std::string& line : Lines(diff.out))
        if (names.empty() || line.find(",name,") != std::string::npos || line.find(",name_bytes,") != std::string::npos)
            names += line + "\n";
    EXPECT_EQ(4u, Lines(names).size()) << names;
    WriteText(dir / "names.csv", names);
    ASSERT_EQ(0, Run("apply mod.dat names.csv -o long.dat").status);
    // Only the damage differs from vanilla now.
    const Result left = Run("diff long.dat Weapons.dat");
    // Applying the name lines leaves only row 5's damage of 1 differing from vanilla.
    EXPECT_EQ("row 5 \"Gun F35\": damage 1 -> 15586\n", left.out);
    before = Files();
    for (const char* vanilla : {"Weapons.dat", "weapons.csv", "vanilla.json"}) {
        SCOPED_TRACE(vanilla);
        fs::remove(dir / "short.dat");
        // With no --where, all 26 rows match. Only the 3 rows whose stored bytes differ change,
        // and each gets all 16 of vanilla's bytes back, the tail after the text included.
        const Result reset =
            Run(std::string("edit mod.dat \"name=vanilla.name\" --ref vanilla=") + vanilla + " -o short.dat");
        EXPECT_EQ(0, reset.status);
        EXPECT_EQ(Summary("26 weapons match, 3 fields change"), reset.err);
        EXPECT_EQ(ReadBytes(dir / "long.dat"), ReadBytes(dir / "short.dat"));
    }
    // As the change set lists it, the tail too.
    const Result listed = Run("edit mod.dat \"NAME = Vanilla.Name\" --ref vanilla=Weapons.dat --csv");
    EXPECT_EQ(0, listed.status);
    EXPECT_EQ(names, listed.out);
    // Names compare as their texts: the tail alone is no difference there.
    const Result compared =
        Run("edit mod.dat \"name=v.name\" --ref v=Weapons.dat --where \"name != v.name\" -o short.dat");
    EXPECT_EQ(0, compared.status);
    EXPECT_EQ(Summary("2 weapons match, 2 fields change"), compared.err);
    EXPECT_EQ("row 3 \"Gun D21\": name_bytes " + std::string("47 75 6E 20 44 32 31 00 65 65 65 65 65 65 65 65 -> ") +
                  tail + "\nrow 5 \"Gun F35\": damage 1 -> 15586\n",
              Run("diff short.dat Weapons.dat").out);
}

// Each mistake in name=REFERENCE.name is said as the language says it
// elsewhere, with its hint, and nothing is written.
TEST_F(WeaponsDatRun, EachMistakeOfANameByRefIsSaid) {
    // Each assignment runs on the sample with --ref vanilla=weapons.csv. The position counts from
    // the assignment's start: in "name=vanilla.damage" the reference begins at character 6, so the
    // caret is Caret(25).
    const struct {
        std::string assignment;
        std::string err;
    } cases[] = {
        {"name=vanilla.damage", "\"name=vanilla.damage\": a number where a text belongs at character 6\n" + Caret(25)},
        {"name=vanila.name",
         "\"name=vanila.name\": no file named vanila by --ref at character 6; did you mean vanilla?\n" + Caret(25) +
             "files by --ref: vanilla\n"},
        {"name=vanilla.nmae",
         "\"name=vanilla.nmae\": no column named nmae at character 14; did you mean name?\n" + Caret(33)},
        {"name=vanilla",
         "\"name=vanilla\": expected \".\" and a column after vanilla: vanilla.COLUMN at character 13\n" + Caret(32)},
        {"name=Laser",
         "\"name=Laser\": expected a text in quotes or vanilla.name: name='Laser' at character 6\n" + Caret(25)},
        {"name=vanilla.name + 'x'",
         "\"name=vanilla.name + 'x'\": a text where a number belongs at character 6\n" + Caret(25)},
        {"name=vanilla.name_bytes",
         "\"name=vanilla.name_bytes\": name_bytes can't be read or assigned by edit at character 14\n" + Caret(33)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // -o names the input, so a mistake that still wrote would change Weapons.dat.
        const Result result = Run("edit Weapons.dat \"" + c.assignment + "\" --ref vanilla=weapons.csv -o Weapons.dat");
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("", result.out);
        // The "weapons-dat: edit: " prefix is added here, so the caret widths in the table still
        // count it.
        EXPECT_EQ("weapons-dat: edit: " + c.err, result.err);
        EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat"));
    }
}

// Each mistake of --ref is said, exit 2, and nothing is written; nor is an
// output let onto a file --ref reads.
TEST_F(WeaponsDatRun, EachMistakeOfRefIsSaid) {
    // A --ref name may not be a column, a function or a condition word, compared without regard to
    // case (VAL14, Max). v and V count as the same name given twice. Mistakes in the option itself
    // end with the usage lines; mistakes inside a condition end with a caret.
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"--ref damage=weapons.csv", "weapons-dat: the --ref name damage is a column's\n" + kEditUsage},
        {"--ref VAL14=weapons.csv", "weapons-dat: the --ref name VAL14 is a column's\n" + kEditUsage},
        {"--ref Max=weapons.csv", "weapons-dat: the --ref name Max is a function's\n" + kEditUsage},
        {"--ref and=weapons.csv", "weapons-dat: the --ref name and is a word of conditions\n" + kEditUsage},
        {"--ref v=weapons.csv --ref V=Weapons.dat", "weapons-dat: --ref V given twice\n" + kEditUsage},
        {"--ref \"my file=weapons.csv\"",
         "weapons-dat: a --ref name is a word of letters, digits and _, such as vanilla; got \"my file\"\n" +
             kEditUsage},
        {"--ref weapons.csv",
         "weapons-dat: --ref takes NAME=FILE, such as vanilla=Weapons.dat; got weapons.csv\n" + kEditUsage},
        {"--ref v=", "weapons-dat: --ref takes NAME=FILE, such as vanilla=Weapons.dat; got v=\n" + kEditUsage},
        {"--ref v=weapons.csv --where \"damage > w.damage\"",
         "weapons-dat: edit: \"damage > w.damage\": no file named w by --ref at character 10; did you mean v?\n" +
             Caret(29) + "files by --ref: v\n"},
        {"--ref vanilla=weapons.csv --where \"vanila.damage > 0\"",
         "weapons-dat: edit: \"vanila.damage > 0\": no file named vanila by --ref at character 1; did you mean "
         "vanilla?\n" +
             Caret(20) + "files by --ref: vanilla\n"},
        {"--ref v=weapons.csv --where \"v.dammage > 0\"",
         "weapons-dat: edit: \"v.dammage > 0\": no column named dammage at character 3; did you mean damage?\n" +
             Caret(22)},
        {"--ref v=weapons.csv --where \"v > 0\"",
         "weapons-dat: edit: \"v > 0\": expected \".\" and a column after v: v.COLUMN at character 3\n" + Caret(22)},
        {"--ref v=weapons.csv --where \"v. > 0\"",
         "weapons-dat: edit: \"v. > 0\": expected a column after \"v.\" at character 3\n" + Caret(22)},
        {"--ref v=missing.csv", "weapons-dat: cannot read missing.csv: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        // Each case follows damage=1 and writes over the input, so any write would show in the
        // checks below.
        const std::string args = "edit Weapons.dat \"damage=1\" " + c.args + " -o Weapons.dat";
        SCOPED_TRACE(args);
        const Result result = Run(args);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(c.err, result.err);
        EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat"));
        EXPECT_EQ(before, Files());
    }
    // "-" as both the input and a --ref file is refused, because standard input can be read only
    // once.
    const Result twice = Run("edit - \"damage=1\" --ref v=- <weapons.csv");
    EXPECT_EQ(2, twice.status);
    EXPECT_EQ("weapons-dat: - given twice: standard input can be read once\n" + kEditUsage, twice.err);
    // A --ref file's column can be read in an expression but cannot be the target of an
    // assignment.
    const Result assigned = Run("edit Weapons.dat \"v.damage=1\" --ref v=weapons.csv");
    EXPECT_EQ(2, assigned.status);
    EXPECT_EQ("weapons-dat: edit: \"v.damage=1\": another file's values can be read, not assigned at character 1\n" +
                  Caret(20),
              assigned.err);
    // An output onto the file --ref reads is refused, also when spelled ./weapons.csv. The message
    // only has to name the file, and the file keeps the golden CSV's text.
    for (const char* output : {"weapons.csv", "./weapons.csv"}) {
        const Result onto = Run(std::string("edit Weapons.dat \"damage=v.ammo\" --ref v=weapons.csv -o ") + output);
        EXPECT_EQ(2, onto.status);
        EXPECT_NE(std::string::npos, onto.err.find("weapons.csv")) << onto.err;
        EXPECT_EQ(before, Files());
        EXPECT_EQ(Text(GOLDEN_CSV), Text(dir / "weapons.csv"));
    }
}

// show writes nothing but standard output: CSV to a pipe as dump writes it,
// cut to row, name and the columns asked for, and exit 1 when no weapon
// matches.
TEST_F(WeaponsDatRun, ShowSelectsRowsAndColumns) {
    // The golden CSV's header, which a show without --columns prints alone when no weapon matches.
    const std::string header = Lines(Text(GOLDEN_CSV))[0];
    // show prints row and name first, then the columns asked for in the file's order, whatever
    // order or case they were given in: DAMAGE,ammo becomes ammo,damage. A show with no match
    // exits 1 and still prints a header or an empty weapons array. A condition that fails to parse
    // or to compute exits 2 with nothing on standard output.
    const struct {
        std::string args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"show Weapons.dat --where \"row == 3 or row == 5\" --columns DAMAGE,ammo,name,row", 0,
         "row,name,ammo,damage\n3,Gun D21,9547,10524\n5,Gun F35,14609,15586\n", ""},
        {"show - --where \"name like '*z*'\" --columns val14,name_bytes <Weapons.dat", 0,
         "row,name,val14,name_bytes\n"
         "25,Gun Z175,57,47 75 6E 20 5A 31 37 35 00 7A 7A 7A 7A 7A 7A 7A\n",
         ""},
        {"show edited.csv --ref v=Weapons.dat --where \"damage != v.damage\" --columns damage", 0,
         "row,name,damage\n3,Gun D21,1000\n", ""},
        {"show Weapons.dat --where \"row > 25\"", 1, header + "\n", "weapons-dat: no weapon matches\n"},
        {"show Weapons.dat --where \"row == 1\" --columns id --json", 0,
         "{\n  \"schema_version\": 1,\n  \"weapons\": [\n    {\n      \"row\": 1,\n      \"name\": \"Gun B7\",\n      "
         "\"id\": -34\n    }\n  "
         "]\n}\n",
         ""},
        {"show Weapons.dat --where \"row > 25\" --json", 1, "{\n  \"schema_version\": 1,\n  \"weapons\": []\n}\n",
         "weapons-dat: no weapon matches\n"},
        {"show Weapons.dat --where \"1 / (row - 2) > 0\"", 2, "",
         "weapons-dat: show: row 2 \"Gun C14\": --where: division by zero\n"},
        {"show Weapons.dat --where \"damage > 1" + std::string(300, '0') + "\"", 2, "",
         "weapons-dat: show: \"damage > 1" + std::string(50, '0') +
             "\"\u2026 (310 characters): too large a number at character 10\n" + Caret(29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result result = Run(c.args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
        // show never writes a file, in any case.
        EXPECT_EQ(before, Files());
    }
    // All columns, as dump writes them.
    for (const char* args : {"show Weapons.dat", "show weapons.csv --csv"}) {
        const Result all = Run(args);
        EXPECT_EQ(0, all.status);
        EXPECT_EQ(Text(GOLDEN_CSV), all.out);
    }
    const std::string show_usage =
        "usage: weapons-dat show FILE [--where CONDITION] [--columns COL,...] "
        "[--csv|--json|--jsonl]\nMore: weapons-dat help show\n";
    // show takes no -o. An empty name after a comma lists the columns. A reference in --columns is
    // checked against the --ref names. A single "=" in a condition is told to be "==".
    const std::pair<std::string, std::string> mistakes[] = {
        {"show", "weapons-dat: expected 1 file name, got 0\n" + show_usage},
        {"show Weapons.dat -o out.csv", "weapons-dat: unknown option -o\n" + show_usage},
        {"show Weapons.dat --columns damage,dmg",
         "weapons-dat: --columns: no column named \"dmg\"; the grid's \"Dmg\" column is unkn0\n" + show_usage},
        {"show Weapons.dat --columns damage,",
         "weapons-dat: --columns: no column named \"\"; columns: " + header + "\n" + show_usage},
        {"show Weapons.dat --csv --json", "weapons-dat: --json and --csv don't go together\n" + show_usage},
        {"show Weapons.dat --ref row=weapons.csv", "weapons-dat: the --ref name row is a column's\n" + show_usage},
        {"show Weapons.dat --ref vanilla=weapons.csv --columns damage,vanila.damage",
         "weapons-dat: --columns: no file named \"vanila\" by --ref; did you mean vanilla?\n" + show_usage},
        {"show Weapons.dat --ref v=weapons.csv --ref w=Weapons.dat --columns mod.damage",
         "weapons-dat: --columns: no file named \"mod\" by --ref; files by --ref: v, w\n" + show_usage},
        {"show Weapons.dat --columns vanilla.damage",
         "weapons-dat: --columns: no file named \"vanilla\" by --ref; give it with --ref vanilla=FILE\n" + show_usage},
        {"show Weapons.dat --ref vanilla=weapons.csv --columns vanilla.dmg",
         "weapons-dat: --columns: no column named \"dmg\"; the grid's \"Dmg\" column is unkn0\n" + show_usage},
        {"show Weapons.dat --ref vanilla=weapons.csv --columns vanilla.",
         "weapons-dat: --columns: no column named \"\"; columns: " + header + "\n" + show_usage},
        {"show Weapons.dat --where \"damage = 1\"",
         "weapons-dat: show: \"damage = 1\": \"=\" assigns; compare with \"==\" at character 8\n" +
             std::string(27, ' ') + "^\n"},
    };
    // Every mistake exits 2 and writes no file.
    for (const auto& [args, err] : mistakes) {
        SCOPED_TRACE(args);
        const Result result = Run(args);
        EXPECT_EQ(2, result.status);
        // --json has the error told on standard output too.
        EXPECT_EQ(args.find("--json") == std::string::npos, result.out.empty()) << result.out;
        EXPECT_EQ(err, result.err);
        EXPECT_EQ(before, Files());
    }
}

// Three mods of the sample: A and B set row 3's damage to 1000 alike, B alone
// row 5's ammo, A and C row 0's range to 1 and 2, C renames row 1. Where the
// conflict stops the merge, its line says the report is written and OUT not.
TEST_F(WeaponsDatRun, TheMergeReportSaysWhereEachValueCameFrom) {
    // --where may stand between the assignments. Both damage=1000 and range=1 apply to row 3.
    ASSERT_EQ(0, Run("edit Weapons.dat \"damage=1000\" --where \"row==3\" \"range=1\" -o a.dat").status);
    ASSERT_EQ(0, Run("edit Weapons.dat \"damage=1000\" --where \"row==3 or row==5\" -o b.dat").status);
    // b.dat first sets row 5's damage to 1000, then puts back 15586, the sample's, so its only
    // change on row 5 is ammo 7.
    ASSERT_EQ(0, Run("edit b.dat \"damage=15586\" \"ammo=7\" --where \"row==5\" -o b.dat").status);
    ASSERT_EQ(0, Run("edit Weapons.dat \"range=2\" --where \"row==3\" -o c.dat").status);
    // c.dat changes row 3's range to 2 and renames row 1. It is written as a CSV whose name has a
    // space, which the report's header keeps as given.
    ASSERT_EQ(0, Run("edit c.dat \"name='Laser'\" --where \"row==1\" -o \"c mod.csv\"").status);
    // The listing is taken after the mods are made, so the checks below see only the merge's
    // outputs.
    before = Files();
    // After base, the report has one column per mod, in command-line order, then result, from and
    // by.
    const std::string header = "row,weapon,column,base,a.dat,b.dat,c mod.csv,result,from,by\n";
    const std::string name = "1,Gun B7,name,Gun B7,,,Laser,Laser,c mod.csv,only\n";
    // a.dat and b.dat agree on 1000, so from lists both and by is only.
    const std::string damage = "3,Gun D21,damage,10524,1000,1000,,1000,\"a.dat;b.dat\",only\n";
    const std::string ammo = "5,Gun F35,ammo,14609,,7,,7,b.dat,only\n";
    // The mods disagree on row 3's range, a.dat with 1 and c mod.csv with 2, so this line depends
    // on --prefer.
    auto range = [](const char* result, const char* from, const char* by) {
        return std::string("3,Gun D21,range,7593,1,,2,") + result + "," + from + "," + by + "\n";
    };
    // Only the mods that changed the field, as the report has them.
    const std::string conflict = "row 3 \"Gun D21\": range: Weapons.dat has 7593, a.dat 1, c mod.csv 2";
    // Without --prefer, the merge exits 1, range keeps the base value 7593 with an empty by, the
    // report is written and out.dat is not. With --prefer later the last mod listed wins, and with
    // --prefer earlier the first.
    const struct {
        std::string args;
        int status;
        std::string report;
        std::string err;
        bool written;
    } cases[] = {
        {"", 1, header + name + range("7593", "base", "") + damage + ammo,
         conflict + "\nweapons-dat: 1 conflict, out.dat not written; the report report.csv was\n", false},
        {" --prefer later", 0, header + name + range("2", "c mod.csv", "prefer") + damage + ammo,
         conflict + "; took c mod.csv\n", true},
        {" --prefer earlier", 0, header + name + range("1", "a.dat", "prefer") + damage + ammo,
         conflict + "; took a.dat\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("weapons-dat merge" + c.args);
        // Both outputs are removed so the existence and text checks reflect this run alone.
        fs::remove(dir / "out.dat");
        fs::remove(dir / "report.csv");
        const Result to_file =
            Run("merge Weapons.dat a.dat b.dat \"c mod.csv\" -o out.dat --report report.csv" + c.args);
        EXPECT_EQ(c.status, to_file.status);
        EXPECT_EQ(c.err, to_file.err);
        EXPECT_EQ("", to_file.out);
        EXPECT_EQ(c.report, Text(dir / "report.csv"));
        EXPECT_EQ(c.written, fs::exists(dir / "out.dat"));
        fs::remove(dir / "out.dat");
        // With --report -, the report goes to standard output, and the message drops the clause
        // naming the report file.
        const Result to_output = Run("merge Weapons.dat a.dat b.dat \"c mod.csv\" -o out.dat --report -" + c.args);
        EXPECT_EQ(c.status, to_output.status);
        EXPECT_EQ(c.report, to_output.out);
        // The report on standard output is there to see; out.dat still isn't.
        EXPECT_EQ(ReplacedAll(c.err, "; the report report.csv was", ""), to_output.err);
        EXPECT_EQ(c.written, fs::exists(dir / "out.dat"));
    }
    // A merge without mods' changes reports its header alone.
    EXPECT_EQ(0, Run("merge Weapons.dat weapons.csv -o out.dat --report=report.csv").status);
    EXPECT_EQ("row,weapon,column,base,weapons.csv,result,from,by\n", Text(dir / "report.csv"));
    // Both outputs on standard output are refused with exit 2. Only the start of the message is
    // checked.
    const Result both = Run("merge Weapons.dat a.dat -o - --report -");
    EXPECT_EQ(2, both.status);
    EXPECT_EQ(0u, both.err.find("weapons-dat: -o - and --report - would both be standard output\n")) << both.err;
}

}  // namespace
