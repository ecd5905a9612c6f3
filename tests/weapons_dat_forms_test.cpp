// Runs of the built weapons-dat on the forms of what it writes: every CSV
// writer in dump's style and words, every table output in the form its
// name ends in, and no text over a Weapons.dat unless asked.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

constexpr char kNoChanges[] = "row,weapon,column,from,to\n";

// What every CSV writer says of three.dat's names.
constexpr char kFormulaLike[] =
    "weapons-dat: the names in rows 2, 7, 9 start with =, +, - or @, so a spreadsheet may run them as a formula; "
    "written as they are\n";

class WeaponsDatForms : public SampleFolder {
protected:
    void SetUp() override {
        SampleFolder::SetUp();
        WriteText(dir / "none.csv", kNoChanges);
        ASSERT_EQ(0, Run("dump Weapons.dat -o weapons.csv").status);
        fs::copy_file(dir / "Weapons.dat", dir / "three.dat");
        NameOver("three.dat", 2, std::string("=1+2\0", 5));
        NameOver("three.dat", 7, std::string("@SUM(A1)\0", 9));
        NameOver("three.dat", 9, std::string("+HYPERLINK(\"x\")\0", 16));
        ASSERT_EQ(0, Run("dump three.dat -o three.csv").status);
    }

    // `file` with row `row`'s stored name bytes starting with `name`.
    void NameOver(const std::string& file, int row, const std::string& name) {
        Image image = ReadBytes(dir / file);
        std::copy(name.begin(), name.end(), image.begin() + RecordAt(row) + kNameAt);
        WriteBytes(dir / file, image);
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
};

// UTF-16 little-endian after its mark, of ASCII text, back to that text;
// "" when it isn't that.
std::string FromUtf16(const std::string& bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") != 0 || bytes.size() % 2) return "";
    std::string text;
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        if (bytes[at + 1] != '\0') return "";
        text += bytes[at];
    }
    return text;
}

// Every command that writes a CSV: in dump's quoting, --sep's separator,
// --excel's UTF-16, and its formula-like names said in dump's words.
TEST_F(WeaponsDatForms, EveryCsvWriterTakesDumpsStyleAndSaysFormulaLikeNames) {
    const struct {
        const char* args;
        const char* writes;  // the CSV's file, or null for standard output
        int status;
    } writers[] = {
        {"dump three.dat -o out.csv", "out.csv", 0},
        {"load three.csv -o out.csv", "out.csv", 0},
        {"apply three.dat none.csv -o out.csv", "out.csv", 0},
        {"merge Weapons.dat three.dat -o out.csv", "out.csv", 0},
        {"merge Weapons.dat three.dat -o merged.dat --report out.csv", "out.csv", 0},
        {"merge Weapons.dat three.dat -o merged.dat --report -", nullptr, 0},
        {"edit three.dat damage=damage+1 -o out.csv", "out.csv", 0},
        {"edit three.dat damage=damage+1 --csv -o out.csv", "out.csv", 0},
        {"edit three.dat damage=damage+1 --csv", nullptr, 0},
        {"diff Weapons.dat three.dat --csv", nullptr, 1},
        {"show three.dat --csv", nullptr, 0},
    };
    const struct {
        const char* option;
        const char* separator;
        const char* line_end;
        bool utf16;
    } styles[] = {
        {"", ",", "\n", false},
        {" --sep ';'", ";", "\n", false},
        {" --sep tab", "\t", "\n", false},
        {" --excel", "\t", "\r\n", true},
    };
    for (const auto& writer : writers)
        for (const auto& style : styles) {
            const std::string args = writer.args + std::string(style.option);
            SCOPED_TRACE(args);
            fs::remove(dir / "out.csv");
            const Result result = Run(args);
            EXPECT_EQ(writer.status, result.status) << result.err;
            EXPECT_NE(std::string::npos, result.err.find(kFormulaLike)) << result.err;
            const std::string bytes = writer.writes ? Text(dir / writer.writes) : result.out;
            const std::string csv = style.utf16 ? FromUtf16(bytes) : bytes;
            ASSERT_FALSE(csv.empty());
            EXPECT_EQ(0u, csv.find(std::string("row") + style.separator)) << csv.substr(0, 40);
            EXPECT_EQ(csv.find('\n'), csv.find(style.line_end) + std::string(style.line_end).size() - 1);
            // Quoted as dump quotes: the name holds a quote.
            const std::string quoted = std::string(style.separator) + "\"+HYPERLINK(\"\"x\"\")\"";
            EXPECT_NE(std::string::npos, csv.find(quoted)) << csv;
        }
    // git's filter but the CSV: git shows its standard error with each diff.
    const Result textconv = Run("dump --textconv three.dat");
    EXPECT_EQ(0, textconv.status);
    EXPECT_EQ("", textconv.err);
    EXPECT_EQ(Text(dir / "three.csv"), textconv.out);
}

// dump's rules and clashes of --sep and --excel, on each command.
TEST_F(WeaponsDatForms, TheCsvOptionsClashAsDumpsDo) {
    const struct {
        const char* args;
        const char* err;  // a part of it
    } cases[] = {
        {"load weapons.csv -o out.csv --excel --sep ';'", "--excel is tab-separated: give it without --sep"},
        {"merge Weapons.dat three.dat -o out.dat --report r.csv --excel --raw-names",
         "--excel writes names as text: give it without --raw-names"},
        {"diff Weapons.dat three.dat --csv --sep '|'", "--sep takes ',', ';' or tab, got \"|\""},
        {"show three.dat --json --sep ';'", "--sep shapes a CSV, and show writes none here"},
        {"edit three.dat damage=1 -o out.dat --sep ';'", "--sep shapes a CSV, and edit writes none here"},
        {"load weapons.csv -o out.json --excel", "--excel shapes a CSV, and load writes none here"},
        {"diff Weapons.dat three.dat --excel", "--excel shapes a CSV, and diff writes none here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::set<std::string> before = Files();
        const Result result = Run(c.args);
        EXPECT_EQ(2, result.status);
        EXPECT_NE(std::string::npos, result.err.find(c.err)) << result.err;
        EXPECT_EQ(before, Files());
    }
}

// One rule for every command that writes a table: the name's ending, in
// any case, else the command's own form.
TEST_F(WeaponsDatForms, EveryTableOutputTakesTheFormItsNameEndsIn) {
    // A Weapons.dat as the editor saves the sample's table.
    ASSERT_EQ(0, Run("load weapons.csv -o saved.dat").status);
    const std::string dat = Text(dir / "saved.dat"), csv = Text(dir / "weapons.csv");
    const Result json = Run("dump Weapons.dat --json");
    ASSERT_EQ(0, json.status);
    // The document's weapons, each on one line: JSON Lines is checked by
    // its first and last objects' starts and its line count.
    const struct {
        const char* command;  // before -o
        bool dump;            // whose own form is CSV
    } commands[] = {
        {"dump Weapons.dat", true},
        {"load weapons.csv", false},
        {"edit Weapons.dat damage=damage", false},
        {"apply Weapons.dat none.csv", false},
        {"merge Weapons.dat weapons.csv", false},
    };
    enum Form { kCsv, kJson, kJsonLines, kDat, kOwn };
    const struct {
        const char* name;
        Form form;
    } outputs[] = {
        {"out.json", kJson}, {"OUT.JSON", kJson}, {"out.jsonl", kJsonLines}, {"Out.JsonL", kJsonLines},
        {"out.csv", kCsv},   {"OUT.CSV", kCsv},   {"out.dat", kDat},         {"OUT.DAT", kDat},
        {"out.txt", kOwn},   {"-", kOwn},
    };
    for (const auto& command : commands)
        for (const auto& output : outputs) {
            const std::string args = std::string(command.command) + " -o " + output.name;
            SCOPED_TRACE(args);
            const Result result = Run(args);
            ASSERT_EQ(0, result.status) << result.err;
            const bool out = std::string(output.name) == "-";
            const std::string written = out ? result.out : Text(dir / output.name);
            if (!out) fs::remove(dir / output.name);
            const Form form = output.form != kOwn ? output.form : command.dump ? kCsv : kDat;
            if (form == kCsv) EXPECT_EQ(csv, written);
            if (form == kDat) EXPECT_TRUE(dat == written) << "not the Weapons.dat";
            if (form == kJson) EXPECT_EQ(json.out, written);
            if (form == kJsonLines) {
                const std::vector<std::string> lines = Lines(written);
                ASSERT_EQ(26u, lines.size()) << written;
                EXPECT_EQ(0u, lines[0].find("{\"row\":0,\"id\":-40,\"name\":\"Gun A0\",")) << lines[0];
                EXPECT_EQ(0u, lines[25].find("{\"row\":25,")) << lines[25];
                EXPECT_EQ('}', lines[25].back());
            }
        }
}

// Reports and change sets are CSV but for a JSON name.
TEST_F(WeaponsDatForms, ReportsAndChangeSetsAreCsvButForAJsonName) {
    const struct {
        const char* args;
        const char* writes;
        const char* starts;
    } cases[] = {
        {"edit Weapons.dat damage=1 --where 'row == 3' --csv -o c.txt", "c.txt", "row,weapon,column,from,to\n"},
        {"edit Weapons.dat damage=1 --where 'row == 3' --csv -o c.JSON", "c.JSON", "row,weapon,column,from,to\n"},
        {"edit Weapons.dat damage=1 --where 'row == 3' --json -o c.jsonl", "c.jsonl",
         "{\"row\":3,\"weapon\":\"Gun D21\",\"column\":\"damage\",\"from\":10524,\"to\":1}\n"},
        {"merge Weapons.dat three.dat -o m.dat --report r.Json", "r.Json",
         "{\n  \"schema_version\": 1,\n  \"mods\": [\n    \"three.dat\""},
        {"merge Weapons.dat three.dat -o m.dat --report r.jsonl", "r.jsonl",
         "{\"row\":2,\"weapon\":\"Gun C14\",\"column\":\"name\",\"base\":\"Gun C14\",\"mods\":[\"=1+2\"]"},
        {"merge Weapons.dat three.dat -o m.dat --report r.dat --force-text", "r.dat",
         "row,weapon,column,base,three.dat,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result result = Run(c.args);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(0u, Text(dir / c.writes).find(c.starts)) << Text(dir / c.writes);
    }
}

// What is written as JSON Lines reads back by its name: a table, a change
// set.
TEST_F(WeaponsDatForms, JsonLinesReadBackByTheName) {
    ASSERT_EQ(0, Run("dump three.dat -o t.jsonl").status);
    ASSERT_EQ(0, Run("load t.jsonl -o back.dat").status);
    EXPECT_EQ("", Run("diff three.dat back.dat").out);
    ASSERT_EQ(0, Run("edit Weapons.dat damage=1 --where 'row < 2' --json -o c.JSONL").status);
    ASSERT_EQ(0, Run("apply Weapons.dat c.JSONL -o applied.dat").status);
    EXPECT_EQ("row 0 \"Gun A0\": damage 2931 -> 1\nrow 1 \"Gun B7\": damage 5462 -> 1\n",
              Run("diff Weapons.dat applied.dat").out);
    // A problem is said of its line, and nothing is written.
    WriteText(dir / "bad.jsonl", Text(dir / "t.jsonl").substr(0, Text(dir / "t.jsonl").find('\n') + 1) + "\n{}\n");
    const Result bad = Run("load bad.jsonl -o bad.dat");
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.err.find("bad.jsonl:3: id: missing")) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "bad.dat"));
}

// A text is never written over a valid Weapons.dat unless the command is
// told it is meant; the folder is then as it was, --dry-run or not.
TEST_F(WeaponsDatForms, TextOverAWeaponsDatIsRefusedUnlessForced) {
    const struct {
        const char* args;
        const char* target;
        const char* force;
    } cases[] = {
        {"dump Weapons.dat --json -o mod.dat", "mod.dat", "--force-text"},
        {"dump Weapons.dat -o mod", "mod", "--force-text"},
        {"load weapons.csv -o mod.CSV", "mod.CSV", "--force-text"},
        {"load weapons.csv -o mod.csv --dry-run", "mod.csv", "--force-text"},
        {"edit Weapons.dat damage=1 --csv -o mod.dat", "mod.dat", "--force-text"},
        {"edit Weapons.dat damage=1 -o mod.json --dry-run", "mod.json", "--force-text"},
        {"apply Weapons.dat none.csv -o mod.jsonl", "mod.jsonl", "--force-text"},
        {"merge Weapons.dat three.dat -o mod.csv", "mod.csv", "--force-text"},
        {"merge Weapons.dat three.dat -o m.dat --report mod.dat", "mod.dat", "--force-text"},
        {"merge Weapons.dat three.dat -o m.dat --report mod.dat --dry-run", "mod.dat", "--force-text"},
    };
    const std::string dat = Text(dir / "three.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        WriteText(dir / c.target, dat);
        const std::set<std::string> before = Files();
        const Result refused = Run(c.args);
        EXPECT_EQ(2, refused.status);
        EXPECT_NE(std::string::npos, refused.err.find(std::string(c.target) + " is a Weapons.dat")) << refused.err;
        EXPECT_NE(std::string::npos, refused.err.find(std::string("without ") + c.force)) << refused.err;
        EXPECT_EQ(before, Files());
        EXPECT_EQ(dat, Text(dir / c.target));
        const Result forced = Run(c.args + std::string(" ") + c.force);
        EXPECT_EQ(0, forced.status) << forced.err;
        const bool dry = std::string(c.args).find("--dry-run") != std::string::npos;
        EXPECT_EQ(dry, dat == Text(dir / c.target));
        fs::remove(dir / c.target);
        fs::remove(dir / "m.dat");
    }
    // Text over a file that isn't a Weapons.dat, and a Weapons.dat over one,
    // are as before.
    WriteText(dir / "short.dat", dat.substr(0, 100));
    EXPECT_EQ(0, Run("dump Weapons.dat --json -o short.dat").status);
    EXPECT_EQ(0, Run("load weapons.csv -o three.dat").status);
}

}  // namespace
