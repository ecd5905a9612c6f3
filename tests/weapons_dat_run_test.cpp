// Runs of the built weapons-dat: exit statuses, what goes to standard output
// and to standard error, and what is left in the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>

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
        fs::copy_file(dir / "edited.csv", dir / "EDITED.CSV");
        fs::create_directory(dir / "folder");
        mkfifo((dir / "fifo").c_str(), 0600);
        // Sparse: a valid image, then past 4 GiB, where a 32-bit length would
        // come out as 100 bytes; and a CSV a byte over the limit.
        WriteBytes(dir / "huge.dat", sample);
        fs::resize_file(dir / "huge.dat", (std::uintmax_t{1} << 32) + 100);
        WriteBytes(dir / "huge.csv", Image());
        fs::resize_file(dir / "huge.csv", (1u << 20) + 1);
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

std::string UsageOf(const std::string& problem, const std::string& command, const std::string& usage) {
    return "weapons-dat: " + problem + "\nusage: weapons-dat " + usage + "\nMore: weapons-dat help " + command + "\n";
}

const std::string kBadCsvProblems =
    "bad.csv:5: column damage: expected a whole number in 0..65535, got \"70000\"\n"
    "bad.csv:27: column name: a quote inside a field that isn't quoted\n";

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
        {"diff Weapons.dat EDITED.CSV", 1, "row 3 \"Gun D21\": damage 10524 -> 1000\n", ""},
        {"help dump load", 2, "", "weapons-dat: help takes one command\nusage: weapons-dat COMMAND ...\n"
                                  "More: weapons-dat --help\n"},
        {"diff Weapons.dat edited.csv -o x.dat", 2, "", UsageOf("unknown option -o", "diff", "diff A B")},
        {"dump Weapons.dat -o a.csv -o b.csv", 2, "",
         UsageOf("-o given twice", "dump", "dump FILE.dat [-o OUT.csv]")},
        // The output's name without -o.
        {"load weapons.csv Weapons.dat", 2, "",
         UsageOf("expected 1 file name, got 2; to write Weapons.dat, type: weapons-dat load weapons.csv -o Weapons.dat",
                 "load", "load IN.csv -o FILE.dat")},
        {"dump 'my file.dat' out.csv", 2, "",
         UsageOf("expected 1 file name, got 2; to write out.csv, type: weapons-dat dump \"my file.dat\" -o out.csv",
                 "dump", "dump FILE.dat [-o OUT.csv]")},
        // Standard input and output.
        {"dump - <Weapons.dat", 0, golden, ""},
        {"dump Weapons.dat -o -", 0, golden, ""},
        {"check - <short.dat", 1, "too short: 100 bytes, expected at least 1330\n", ""},
        {"diff - edited.csv <Weapons.dat", 1, "row 3 \"Gun D21\": damage 10524 -> 1000\n", ""},
        {"load - -o x.dat <bad.csv", 2, "", Replaced(Replaced(kBadCsvProblems, "bad.csv", "standard input"),
                                                       "bad.csv", "standard input")},
        {"dump - <short.dat", 2, "",
         "weapons-dat: standard input: not a Weapons.dat: too short: 100 bytes, expected at least 1330\n"},
        {"diff - - <Weapons.dat", 2, "",
         UsageOf("- given twice: standard input can be read once", "diff", "diff A B")},
        // Big and endless inputs: refused, or read no further than needed.
        {"check huge.dat", 0, "valid\n", ""},
        {"check - </dev/zero", 2, "",
         "weapons-dat: cannot read standard input: more than 1048576 bytes, more than a Weapons.dat or a CSV of it "
         "needs (give a bigger file by its name)\n"},
        {"load - -o x.dat </dev/zero", 2, "",
         "weapons-dat: cannot read standard input: more than 1048576 bytes, more than a Weapons.dat or a CSV of it "
         "needs (give a bigger file by its name)\n"},
        {"check /dev/zero", 2, "",
         "weapons-dat: cannot read /dev/zero: a device or a pipe, not a file (send it to standard input as - "
         "instead)\n"},
        {"dump fifo", 2, "",
         "weapons-dat: cannot read fifo: a device or a pipe, not a file (send it to standard input as - instead)\n"},
        {"load huge.csv -o x.dat", 2, "",
         "weapons-dat: cannot read huge.csv: 1048577 bytes, more than the 1048576 a CSV of the weapon table needs\n"},
        // A failed write leaves no temporary file.
        {"load weapons.csv -o folder", 2, "", "weapons-dat: cannot write folder: Is a directory\n"},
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
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(WeaponsDatRun, LoadToStandardOutputGivesTheFilesBytes) {
    DecodeWeapons(SampleImage().data());
    Result load = Run("load - -o - <weapons.csv");
    EXPECT_EQ(0, load.status) << load.err;
    EXPECT_TRUE(SameImage(EncodeTable(), Image(load.out.begin(), load.out.end())));
    EXPECT_EQ(before, Files());
}

// The target is replaced, not written in place: through a link, the file it
// points to; a hard link to the old file keeps the old bytes; the mode stays.
TEST_F(WeaponsDatRun, WritingReplacesTheFileALinkPointsToAndKeepsItsMode) {
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy_file(dir / "Weapons.dat", elsewhere / "game.dat");
    fs::create_symlink("../elsewhere/game.dat", dir / "link.dat");
    fs::create_hard_link(elsewhere / "game.dat", elsewhere / "old.dat");
    fs::permissions(elsewhere / "game.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::copy_file(dir / "Weapons.dat", dir / "group.dat");
    fs::permissions(dir / "group.dat", fs::perms(0640));
    before.insert({"link.dat", "group.dat"});

    Result load = Run("load edited.csv -o link.dat");
    EXPECT_EQ(0, load.status) << load.err;
    Result dump = Run("dump group.dat -o group.dat");  // a CSV over it, only to see its mode kept
    EXPECT_EQ(0, dump.status) << dump.err;

    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    Run("load edited.csv -o edited.dat");
    EXPECT_EQ(ReadBytes(dir / "edited.dat"), ReadBytes(elsewhere / "game.dat"));
    EXPECT_EQ(Image(SampleImage()), ReadBytes(elsewhere / "old.dat"));
    EXPECT_EQ(fs::perms(0600), fs::status(elsewhere / "game.dat").permissions() & fs::perms::mask);
    EXPECT_EQ(fs::perms(0640), fs::status(dir / "group.dat").permissions() & fs::perms::mask);
    before.insert("edited.dat");
    EXPECT_EQ(before, Files());
    EXPECT_EQ(2, std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()));  // no temporary file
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

TEST_F(WeaponsDatRun, HelpOnStandardOutput) {
    const Result summary = Run("--help");
    EXPECT_EQ(0, summary.status);
    EXPECT_EQ("", summary.err);
    for (const char* usage : {"dump FILE.dat [-o OUT.csv]", "load IN.csv -o FILE.dat", "diff A B", "check FILE.dat"})
        EXPECT_NE(std::string::npos, summary.out.find(usage)) << usage;
    for (const char* args : {"help", "-h", "/?"})
        EXPECT_EQ(summary.out, Run(std::string("'") + args + "'").out) << args;

    const std::string header = Text(GOLDEN_CSV).substr(0, Text(GOLDEN_CSV).find('\n'));
    for (const char* args : {"help dump", "dump --help", "dump -h", "dump '/?'"}) {
        const Result dump = Run(args);
        EXPECT_EQ(0, dump.status) << args;
        EXPECT_EQ(0u, dump.out.find("usage: weapons-dat dump FILE.dat [-o OUT.csv]\n")) << args;
        EXPECT_NE(std::string::npos, dump.out.find(header)) << args;
    }
    EXPECT_NE(std::string::npos, Run("help load").out.find("id -128..127, stats 0..65535, val0.. 0..255"));
}

}  // namespace
