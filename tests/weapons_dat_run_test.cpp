// Runs of the built weapons-dat: exit statuses, what goes to standard output
// and to standard error, and what is left in the folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string Text(const fs::path& path) {
    Image bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

class WeaponsDatRun : public ::testing::Test {
protected:
    void SetUp() override {
        root = ScratchDir();
        dir = root / "work";
        fs::create_directory(dir);
        const Image sample = SampleImage();
        WriteBytes(dir / "Weapons.dat", sample);
        WriteBytes(dir / "short.dat", Image(sample.begin(), sample.begin() + 100));
        fs::copy_file(GOLDEN_CSV, dir / "weapons.csv");
        // Row 3's damage edited; then two bad cells.
        const std::string edited = Replaced(Text(GOLDEN_CSV), ",10524,", ",1000,");
        WriteBytes(dir / "edited.csv", Image(edited.begin(), edited.end()));
        const std::string bad = Replaced(Replaced(edited, ",1000,", ",70000,"), "Gun Z175", "Gun \"Z\"");
        WriteBytes(dir / "bad.csv", Image(bad.begin(), bad.end()));
        before = Files();
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the program in `dir` with `args` as a shell would split them.
    Result Run(const std::string& args) {
        const std::string command = "cd '" + dir.string() + "' && '" WEAPONS_DAT_EXE "' " + args + " >'" +
                                    (root / "out").string() + "' 2>'" + (root / "err").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(root / "out"), Text(root / "err")};
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path root, dir;
    std::set<std::string> before;
};

const std::string kBadCsvProblems =
    "bad.csv:5: row 3: column damage: expected a whole number in 0..65535, got \"70000\"\n"
    "bad.csv:27: row 25: column name: a quote inside a field that isn't quoted\n";

TEST_F(WeaponsDatRun, ExitStatusAndBothStreams) {
    const std::string golden = Text(GOLDEN_CSV);
    const struct {
        std::string args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"--version", 0, "weapons-dat " PROJECT_VERSION "\n", ""},
        {"dump Weapons.dat", 0, golden, ""},
        {"check Weapons.dat", 0, "valid\n", ""},
        {"check short.dat", 1, "too short: 100 bytes, expected at least 1330\n", ""},
        {"diff Weapons.dat weapons.csv", 0, "", ""},
        {"diff Weapons.dat edited.csv", 1, "row 3 \"Gun D21\": damage 10524 -> 1000\n", ""},
        {"diff edited.csv Weapons.dat", 1, "row 3 \"Gun D21\": damage 1000 -> 10524\n", ""},
        {"diff edited.csv bad.csv", 2, "", kBadCsvProblems},
        {"load bad.csv -o Weapons.dat", 2, "", kBadCsvProblems},
        {"dump missing.dat", 2, "", "weapons-dat: cannot read missing.dat: No such file or directory\n"},
        {"check .", 2, "", "weapons-dat: cannot read .: Is a directory\n"},
        {"dump short.dat", 2, "",
         "weapons-dat: short.dat: not a Weapons.dat: too short: 100 bytes, expected at least 1330\n"},
        {"diff Weapons.dat missing.csv", 2, "", "weapons-dat: cannot read missing.csv: No such file or directory\n"},
        {"load weapons.csv -o no-such-folder/Weapons.dat", 2, "",
         "weapons-dat: cannot write no-such-folder/Weapons.dat: No such file or directory\n"},
        {"", 2, "", "weapons-dat: no command given\nusage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n"},
        {"frob", 2, "", "weapons-dat: no such command: frob\nusage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n"},
        {"help frob", 2, "",
         "weapons-dat: no such command: frob\nusage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n"},
        {"load weapons.csv", 2, "",
         "weapons-dat: -o FILE is required\nusage: weapons-dat load IN.csv -o FILE.dat\nMore: weapons-dat help load\n"},
        {"dump", 2, "",
         "weapons-dat: expected 1 file name, got 0\nusage: weapons-dat dump FILE.dat [-o OUT.csv]\n"
         "More: weapons-dat help dump\n"},
        {"diff Weapons.dat", 2, "",
         "weapons-dat: expected 2 file names, got 1\nusage: weapons-dat diff A B\nMore: weapons-dat help diff\n"},
        {"dump Weapons.dat -x", 2, "",
         "weapons-dat: unknown option -x\nusage: weapons-dat dump FILE.dat [-o OUT.csv]\n"
         "More: weapons-dat help dump\n"},
        {"dump Weapons.dat -o", 2, "",
         "weapons-dat: -o needs a file name\nusage: weapons-dat dump FILE.dat [-o OUT.csv]\n"
         "More: weapons-dat help dump\n"},
        {"check -o x.dat Weapons.dat", 2, "",
         "weapons-dat: unknown option -o\nusage: weapons-dat check FILE.dat\nMore: weapons-dat help check\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("weapons-dat " + c.args);
        Result result = Run(c.args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
    }
    // None of them wrote anything.
    EXPECT_EQ(before, Files());
    EXPECT_EQ(Image(SampleImage()), ReadBytes(dir / "Weapons.dat"));
}

TEST_F(WeaponsDatRun, LoadAndDumpReplaceTheirTargetAndLeaveNoTemporaryFile) {
    DecodeWeapons(SampleImage().data());
    const Image saved = EncodeTable();
    Result load = Run("load weapons.csv -o Weapons.dat");
    EXPECT_EQ(0, load.status) << load.err;
    EXPECT_EQ("", load.out + load.err);
    EXPECT_TRUE(SameImage(saved, ReadBytes(dir / "Weapons.dat")));

    for (int run = 0; run < 2; ++run) {  // the second over the first's file
        Result dump = Run("dump Weapons.dat -o out.csv");
        EXPECT_EQ(0, dump.status) << dump.err;
        EXPECT_EQ("", dump.out + dump.err);
        EXPECT_EQ(Text(GOLDEN_CSV), Text(dir / "out.csv"));
    }
    before.insert("out.csv");
    EXPECT_EQ(before, Files());
}

// Names in Windows-1252 by default, as bytes with --raw-names, for each of
// the commands that read or write them; a note leaves the exit status be.
TEST_F(WeaponsDatRun, RawNamesAndNotes) {
    Image epee = SampleImage();
    const std::size_t name_at = RecordAt(2) + kNameAt;
    const char bytes[] = "\xC9p\xE9" "e";
    std::copy(bytes, bytes + sizeof bytes, epee.begin() + static_cast<std::ptrdiff_t>(name_at));
    WriteBytes(dir / "epee.dat", epee);
    const Result dump = Run("dump epee.dat -o epee.csv");
    EXPECT_EQ(0, dump.status) << dump.err;
    EXPECT_NE(std::string::npos, Text(dir / "epee.csv").find("2,-28,\xC3\x89p\xC3\xA9" "e,"));
    EXPECT_NE(std::string::npos, Run("dump epee.dat --raw-names").out.find("2,-28,\xC9p\xE9" "e,"));

    const Result raw_load = Run("load --raw-names epee.csv -o raw.dat");
    EXPECT_EQ(0, raw_load.status) << raw_load.err;
    EXPECT_EQ(0, std::memcmp("\xC3\x89p\xC3\xA9" "e", &ReadBytes(dir / "raw.dat")[name_at], 7));
    const Result diff = Run("diff epee.dat raw.dat --raw-names");
    EXPECT_EQ(1, diff.status);
    EXPECT_EQ("row 2 \"\\xC9p\\xE9" "e\": name \"\\xC9p\\xE9" "e\" -> \"\xC3\x89p\xC3\xA9" "e\"\n", diff.out);

    std::string notes;  // the golden file with an empty notes column
    std::istringstream golden(Text(GOLDEN_CSV));
    for (std::string line; std::getline(golden, line);) notes += line + (notes.empty() ? ",notes\n" : ",\n");
    WriteBytes(dir / "notes.csv", Image(notes.begin(), notes.end()));
    const Result noted = Run("diff Weapons.dat notes.csv");
    EXPECT_EQ(0, noted.status);
    EXPECT_EQ("", noted.out);
    EXPECT_EQ("notes.csv:1: column #28 \"notes\" is not one of the weapon table's: ignored\n", noted.err);
}

TEST_F(WeaponsDatRun, HelpOnStandardOutput) {
    const Result summary = Run("--help");
    EXPECT_EQ(0, summary.status);
    EXPECT_EQ("", summary.err);
    for (const char* usage : {"dump FILE.dat [-o OUT.csv]", "load IN.csv -o FILE.dat", "diff A B", "check FILE.dat"})
        EXPECT_NE(std::string::npos, summary.out.find(usage)) << usage;
    EXPECT_EQ(summary.out, Run("help").out);

    const std::string header = Text(GOLDEN_CSV).substr(0, Text(GOLDEN_CSV).find('\n'));
    for (const char* args : {"help dump", "dump --help"}) {
        const Result dump = Run(args);
        EXPECT_EQ(0, dump.status) << args;
        EXPECT_EQ(0u, dump.out.find("usage: weapons-dat dump FILE.dat [-o OUT.csv]\n")) << args;
        EXPECT_NE(std::string::npos, dump.out.find(header)) << args;
    }
    EXPECT_NE(std::string::npos, Run("help load").out.find("id -128..127, stats 0..65535, val0.. 0..255"));
}

}  // namespace
