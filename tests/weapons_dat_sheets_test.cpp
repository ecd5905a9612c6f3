// Runs of the built weapons-dat on the sheets a spreadsheet user hands back
// and forth: patch sheets of just the cells changed, as each program saves
// them, for apply; and dumps in each separator and for Excel, back through
// load.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// UTF-8 text of characters below U+0800 as UTF-16 after its byte-order mark,
// as Notepad saves "Unicode".
std::string Utf16(const std::string& utf8, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        unsigned c = static_cast<unsigned char>(utf8[at]);
        if (c >= 0xC0) c = (c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++at]) & 0x3F);
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    }
    return out;
}

// The other way, for little-endian UTF-16 after its mark; false when the
// mark isn't there.
bool FromUtf16LittleEndian(const std::string& bytes, std::string& utf8) {
    if (bytes.compare(0, 2, "\xFF\xFE") != 0 || bytes.size() % 2) return false;
    utf8.clear();
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        const unsigned c = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

class WeaponsDatSheets : public SampleFolder {
protected:
    // `file` with row `row`'s stored name bytes starting with `name`, the
    // rest as they were.
    void NameOver(const std::string& file, int row, const std::string& name) {
        Image image = ReadBytes(dir / file);
        std::copy(name.begin(), name.end(), image.begin() + RecordAt(row) + kNameAt);
        WriteBytes(dir / file, image);
    }

    // The golden dump with `edits` (row, column, cell) made, loaded into
    // `file`: what a sheet making those edits must give.
    void LoadedWith(const std::string& file, std::initializer_list<std::tuple<int, const char*, const char*>> edits) {
        std::vector<std::string> lines = Lines(Text(GOLDEN_CSV));
        std::vector<std::string> header;
        std::istringstream names(lines[0]);
        for (std::string name; std::getline(names, name, ',');) header.push_back(name);
        std::string csv;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            std::vector<std::string> cells;
            std::istringstream in(lines[line]);
            for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
            for (const auto& [row, column, text] : edits)
                if (static_cast<int>(line) == row + 1)
                    cells[std::find(header.begin(), header.end(), column) - header.begin()] = text;
            for (std::size_t i = 0; i < cells.size(); ++i) csv += (i ? "," : "") + cells[i];
            csv += '\n';
        }
        WriteText(dir / "expected.csv", csv);
        ASSERT_EQ(0, Run("load expected.csv -o '" + file + "'").status);
    }
};

// The two edits every sheet below makes: row 3's damage, and row 5's name,
// whose text and NUL go over the stored "Gun F35\0ffffffff" as the editor
// puts them, the rest kept.
constexpr char kTwoEditsDiff[] =
    "row 3 \"Gun D21\": damage 10524 -> 1000\n"
    "row 5 \"Gun F35\": name \"Gun F35\" -> \"\xC3\x89p\xC3\xA9"
    "e\"\n";

TEST_F(WeaponsDatSheets, PatchSheetInEachSeparatorAndCoding) {
    LoadedWith("expected.dat", {{3, "damage", "1000"},
                                {5, "name",
                                 "\xC3\x89p\xC3\xA9"
                                 "e"},
                                {5, "name_bytes", "C9 70 E9 65 00 33 35 00 66 66 66 66 66 66 66 66"}});
    const std::string sheet =
        "row,damage,name\n3,1000,\n5,,\xC3\x89p\xC3\xA9"
        "e\n";
    const std::string tabs = ReplacedAll(ReplacedAll(sheet, ",", "\t"), "\n", "\r\n");
    const struct {
        const char* what;
        std::string csv;
        std::string err;
    } cases[] = {
        {"commas, UTF-8", sheet, ""},
        {"LibreOffice's: semicolons, Windows-1252, CRLF",
         "row;damage;name\r\n3;1000;\r\n5;;\xC9p\xE9"
         "e\r\n",
         "sheet one.csv:3: not UTF-8, so the file is read as Windows-1252\n"},
        {"tabs, UTF-16 little-endian (Notepad's Unicode)", Utf16(tabs, false),
         "sheet one.csv:1: UTF-16 little-endian (by its byte-order mark), converted to UTF-8\n"},
        {"tabs, UTF-16 big-endian", Utf16(tabs, true),
         "sheet one.csv:1: UTF-16 big-endian (by its byte-order mark), converted to UTF-8\n"},
        {"Excel's sep=; after a byte-order mark, columns in another order and case",
         "\xEF\xBB\xBFsep=;\nNAME; Row ;Damage\n;3;1000\n\xC3\x89p\xC3\xA9"
         "e;5;\n",
         ""},
        {"every cell quoted, a column of notes, the weapons named",
         "\"row\",\"weapon\",\"damage\",\"name\",notes\n\"3\",\"Gun D21\",\"1000\",\"\",buffed\n"
         "\"5\",\"Gun F35\",,\"\xC3\x89p\xC3\xA9"
         "e\",\n",
         "sheet one.csv:1: column #5 \"notes\" is not one of the weapon table's: ignored\n"},
        {"the whole dump, two cells edited, name_bytes as it was", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string csv = c.csv;
        if (csv.empty()) {  // the dump with the name typed over and name_bytes emptied
            const Result dump = Run("dump Weapons.dat");
            csv = ReplacedAll(ReplacedAll(dump.out, ",10524,", ",1000,"), ",Gun F35,",
                              ",\xC3\x89p\xC3\xA9"
                              "e,");
            csv = ReplacedAll(csv, "47 75 6E 20 46 33 35 00 66 66 66 66 66 66 66 66", "");
        }
        WriteText(dir / "sheet one.csv", csv);
        fs::remove(dir / "out.dat");
        const Result apply = Run("apply Weapons.dat 'sheet one.csv' -o out.dat");
        EXPECT_EQ(0, apply.status);
        EXPECT_EQ(c.err, apply.err);
        EXPECT_EQ(kTwoEditsDiff, Run("diff Weapons.dat out.dat").out);
        EXPECT_EQ(ReadBytes(dir / "expected.dat"), ReadBytes(dir / "out.dat"));
        // Applied again to its result, or in place, it changes nothing more.
        EXPECT_EQ(0, Run("apply out.dat 'sheet one.csv' -o out.dat").status);
        EXPECT_EQ(ReadBytes(dir / "expected.dat"), ReadBytes(dir / "out.dat"));
    }
}

// A sheet sets only the cells it has: an empty cell, and a cell that holds
// the row's value already, leave the field to the other change sets.
TEST_F(WeaponsDatSheets, PatchSheetBesideChangeSetsAndOnAnotherWeapon) {
    NameOver("Weapons.dat", 4, std::string("Laser\0", 6));
    WriteText(dir / "damage.csv", "row;damage\n3;1000\n");
    WriteText(dir / "restated.csv", "row,damage,ammo\n3,,9547\n5,15586,7\n");
    WriteText(dir / "ammo changes.csv", "row,weapon,column,from,to\n3,Gun D21,ammo,9547,1\n");
    WriteText(dir / "damage changes.csv", "row,weapon,column,from,to\n3,Gun D21,damage,10524,1200\n");
    WriteText(dir / "for laser.csv", "row,weapon,damage\n3,Gun D21,1000\n4,Laser,1\n");
    WriteText(dir / "for gun.csv", "row,weapon,damage\n4,Gun E28,1\n");
    const struct {
        std::string args;
        int status;
        std::string diff;  // of Weapons.dat and out.dat, when written
        std::string err;
    } cases[] = {
        {"apply Weapons.dat restated.csv 'ammo changes.csv'", 0,
         "row 3 \"Gun D21\": ammo 9547 -> 1\nrow 5 \"Gun F35\": ammo 14609 -> 7\n", ""},
        {"apply Weapons.dat damage.csv 'damage changes.csv'", 1, "",
         "row 3 \"Gun D21\": damage: Weapons.dat has 10524, damage.csv 10524 -> 1000, damage changes.csv 10524 -> "
         "1200\nweapons-dat: 1 conflict, nothing written\n"},
        {"apply Weapons.dat 'for laser.csv'", 0,
         "row 3 \"Gun D21\": damage 10524 -> 1000\nrow 4 \"Laser\": damage 13055 -> 1\n", ""},
        {"apply Weapons.dat 'for gun.csv'", 1, "",
         "row 4: the change set for gun.csv is for \"Gun E28\", Weapons.dat has \"Laser\"\n"
         "weapons-dat: 1 conflict, nothing written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(dir / "out.dat");
        const Result apply = Run(c.args + " -o out.dat");
        EXPECT_EQ(c.status, apply.status);
        EXPECT_EQ(c.err, apply.err);
        EXPECT_EQ(c.status == 0, fs::exists(dir / "out.dat"));
        if (c.status == 0) EXPECT_EQ(c.diff, Run("diff Weapons.dat out.dat").out);
    }
}

// Every problem of a sheet is listed, by line, row and column, and nothing
// is written.
TEST_F(WeaponsDatSheets, PatchSheetProblemsAreAllListed) {
    const struct {
        const char* what;
        std::string csv;
        std::string err;
    } cases[] = {
        {"each kind of bad cell",
         "row,weapon,damage,name,val3\n"
         "3,Gun D21,70000,,\n"
         "40,,1,,\n"
         "3,,2,,\n"
         "x,,,,\n"
         "5,,,ABCDEFGHIJKLMNOPQ,\n"
         "6,\xE2\x98\x83,,,256\n"
         "7,Gun H49,1\n",
         "s.csv:2: row 3: column damage: expected a whole number in 0..65535, got \"70000\"\n"
         "s.csv:3: column row: expected a whole number in 0..25, got \"40\"\n"
         "s.csv:4: row 3: column row: line 2 sets this row already\n"
         "s.csv:5: column row: expected a whole number in 0..25, got \"x\"\n"
         "s.csv:6: row 5: column name: a name has at most 16 characters, got 17: \"ABCDEFGHIJKLMNOPQ\"\n"
         "s.csv:7: row 6: column val3: expected a whole number in 0..255, got \"256\"\n"
         "s.csv:7: row 6: column weapon: U+2603 \"\xE2\x98\x83\" is not in Windows-1252, the names' encoding: "
         "\"\xE2\x98\x83\"\n"
         "s.csv:8: row 7: expected 5 fields, as in the header, got 3\n"},
        {"no row column", "damage\n1000\n",
         "s.csv:1: the column row is missing: each line of a patch sheet names the row it sets\n"},
        {"nothing to set", "row;weapon\n3;Gun D21\n",
         "s.csv:1: no column to set: the header line names none of the weapon table's columns but row\n"},
        {"a column twice", "row,damage,Damage\n3,1,2\n", "s.csv:1: column damage is there twice: #2 and #3\n"},
        {"no column known", "a,b\n1,2\n",
         "s.csv:1: the header line names neither the weapon table's columns (row,id,name,range,unkn0,ammo,damage,"
         "unkn1,unkn2,overheat,recover,val0,val1,val2,val3,val4,val5,val6,val7,val8,val9,val10,val11,val12,val13,"
         "val14,name_bytes) nor a change set's (row,weapon,column,from,to), separated by ',', ';' or tab\n"},
        {"empty", "", "s.csv: no header line: the file is empty\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(dir / "s.csv", c.csv);
        const Result apply = Run("apply Weapons.dat s.csv -o out.dat");
        EXPECT_EQ(2, apply.status);
        EXPECT_EQ(c.err, apply.err);
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
    }
    // The name and name_bytes telling two names is no problem: the name is
    // the text, name_bytes the tail, as load takes them, and that is said.
    WriteText(dir / "s.csv", "row;name;name_bytes\n3;Laser;47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 64\n");
    const Result renamed = Run("apply Weapons.dat s.csv -o out.dat");
    EXPECT_EQ(0, renamed.status);
    EXPECT_EQ("s.csv:2: row 3: name \"Laser\" taken; name_bytes' own text \"Gun D21\" was not used\n", renamed.err);
    const std::string diff = Run("diff Weapons.dat out.dat").out;
    EXPECT_NE(std::string::npos, diff.find("Laser")) << diff;
    EXPECT_EQ(std::string::npos, diff.find("name_bytes")) << diff;
}

// Each separator, and the Excel form, loads back to the bytes load makes of
// the plain dump; names holding a separator or a quote stay one cell.
TEST_F(WeaponsDatSheets, DumpInEachSeparatorAndForExcelLoadsBack) {
    NameOver("Weapons.dat", 2, std::string("a,b;c\"d\te\0", 10));
    NameOver("Weapons.dat", 4,
             std::string("\xC9p\xE9"
                         "e\0",
                         5));
    const Result plain = Run("dump Weapons.dat");
    ASSERT_EQ(0, plain.status) << plain.err;
    EXPECT_NE(std::string::npos, plain.out.find(",\"a,b;c\"\"d\te\","));
    WriteText(dir / "plain.csv", plain.out);
    ASSERT_EQ(0, Run("load plain.csv -o plain.dat").status);
    // The plain dump with other separators and line ends, the quoted name
    // as it is.
    const std::string quoted = "\"a,b;c\"\"d\te\"";
    auto with = [&](const std::string& separator, const std::string& line_end) {
        const std::string swapped =
            ReplacedAll(ReplacedAll(ReplacedAll(plain.out, quoted, "@"), ",", separator), "\n", line_end);
        return ReplacedAll(swapped, "@", quoted);
    };
    const struct {
        std::string options;
        std::string csv;  // as the dump's, after decoding
        std::string load_err;
    } cases[] = {
        {"--sep ';'", with(";", "\n"), ""},
        {"--sep=tab", with("\t", "\n"), ""},
        {"--sep '\t'", with("\t", "\n"), ""},
        {"--sep ,", plain.out, ""},
        {"--excel", with("\t", "\r\n"),
         "out file.csv:1: UTF-16 little-endian (by its byte-order mark), converted to UTF-8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // Written anew: a file holding the same bytes would be left as it is, and said.
        fs::remove(dir / "out file.csv");
        fs::remove(dir / "back.dat");
        const Result dump = Run("dump Weapons.dat " + c.options + " -o 'out file.csv'");
        EXPECT_EQ(0, dump.status);
        EXPECT_EQ("", dump.err);
        std::string csv = Text(dir / "out file.csv");
        if (c.options == "--excel") ASSERT_TRUE(FromUtf16LittleEndian(Text(dir / "out file.csv"), csv));
        EXPECT_EQ(c.csv, csv);
        const Result load = Run("load 'out file.csv' -o back.dat");
        EXPECT_EQ(0, load.status);
        EXPECT_EQ(c.load_err, load.err);
        EXPECT_EQ(ReadBytes(dir / "plain.dat"), ReadBytes(dir / "back.dat"));
        EXPECT_EQ(0, Run("dump Weapons.dat " + c.options + " -o -").status);
    }
    const std::string usage =
        "usage: weapons-dat dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]\nMore: weapons-dat "
        "help "
        "dump\n";
    const struct {
        const char* args;
        std::string err;
    } refused[] = {
        {"dump Weapons.dat --sep '|'", "weapons-dat: --sep takes ',', ';' or tab, got \"|\"\n"},
        {"dump Weapons.dat --sep ''", "weapons-dat: --sep takes ',', ';' or tab, got \"\"\n"},
        {"dump Weapons.dat --excel --sep tab",
         "weapons-dat: --excel is tab-separated: give it without --sep\n" + usage},
        {"dump Weapons.dat --excel --raw-names",
         "weapons-dat: --excel writes names as text: give it without --raw-names\n" + usage},
        {"dump --textconv Weapons.dat --excel",
         "weapons-dat: --textconv writes the plain CSV: give it without --sep and --excel\n" + usage},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args);
        fs::remove(dir / "out file.csv");
        const Result dump = Run(std::string(c.args) + " -o 'out file.csv'");
        EXPECT_EQ(2, dump.status);
        EXPECT_EQ(c.err, dump.err);
        EXPECT_FALSE(fs::exists(dir / "out file.csv"));
    }
}

// A name a spreadsheet would run is data: written as it is, its rows named
// once.
TEST_F(WeaponsDatSheets, FormulaLikeNamesAreWrittenAsTheyAreAndSaid) {
    fs::copy_file(dir / "Weapons.dat", dir / "one.dat");
    NameOver("one.dat", 0, std::string("-Gun\0", 5));
    fs::copy_file(dir / "Weapons.dat", dir / "three.dat");
    NameOver("three.dat", 2, std::string("=1+2\0", 5));
    NameOver("three.dat", 7, std::string("@SUM(A1)\0", 9));
    NameOver("three.dat", 9, std::string("+HYPERLINK(\"x\")\0", 16));
    const struct {
        const char* args;
        const char* name;  // one of them, as the CSV has it
        std::string err;
    } cases[] = {
        {"dump Weapons.dat", nullptr, ""},
        {"dump one.dat", ",-Gun,",
         "weapons-dat: the name in row 0 starts with =, +, - or @, so a spreadsheet may run it as a formula; "
         "written as it is\n"},
        {"dump three.dat --sep ';'", ";\"+HYPERLINK(\"\"x\"\")\";",
         "weapons-dat: the names in rows 2, 7, 9 start with =, +, - or @, so a spreadsheet may run them as a "
         "formula; written as they are\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result dump = Run(c.args);
        EXPECT_EQ(0, dump.status);
        EXPECT_EQ(c.err, dump.err);
        if (c.name) EXPECT_NE(std::string::npos, dump.out.find(c.name)) << dump.out;
    }
    // And loaded back as it was.
    ASSERT_EQ(0, Run("dump three.dat -o three.csv").status);
    ASSERT_EQ(0, Run("load three.csv -o back.dat").status);
    EXPECT_EQ("", Run("diff three.dat back.dat").out);
}

}  // namespace
