// Where the built weapons-dat writes: what -o names (a FIFO, a device, a
// link that leads nowhere, a read-only file, a name planted for its
// temporary file) and standard output (a full device, a terminal), and the
// size at which a CSV is refused. Devices are made in the test's own folder,
// never the machine's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// All that can be read from `fd` now, without waiting.
std::string Drain(int fd) {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

bool IsCharDevice(const fs::path& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

class WeaponsDatTargets : public ::testing::Test {
protected:
    void SetUp() override {
        root = ScratchDir();
        dir = root / "work";
        fs::create_directory(dir);
        WriteBytes(dir / "Weapons.dat", SampleImage());
        fs::copy_file(GOLDEN_CSV, dir / "weapons.csv");
        WriteText(root / "empty", "");
        WriteText(root / "changes.csv", "row,weapon,column,from,to\n");
        ASSERT_EQ(0, Run({"load", "weapons.csv", "-o", "loaded.dat"}).status);
        loaded = ReadBytes(dir / "loaded.dat");
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the program in `dir`; standard output to `out` when it is given,
    // else caught; `before_exec` runs in the child, as the program's process.
    Result Run(const std::vector<std::string>& args, int out = -1, const std::function<void()>& before_exec = {}) {
        const fs::path out_file = root / "out", err_file = root / "err";
        const int caught = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open((root / "empty").c_str(), O_RDONLY);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            dup2(in, 0);
            dup2(out >= 0 ? out : caught, 1);
            dup2(err, 2);
            if (before_exec) before_exec();
            std::vector<char*> argv{const_cast<char*>(WEAPONS_DAT_EXE)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(WEAPONS_DAT_EXE, argv.data());
            _exit(127);
        }
        close(caught);
        close(err);
        close(in);
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(out_file), Text(err_file)};
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    // A character device node in the test's folder with the numbers of the
    // system's /dev/null (1, 3) or /dev/full (1, 7); false where nodes can't
    // be made.
    bool MakeDevice(const fs::path& path, unsigned minor) {
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }

    // A pseudo-terminal: `seen` the program's end, `terminal` the end that
    // reads what it shows, without waiting.
    static bool OpenTerminal(int& terminal, int& seen) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return false;
        seen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        return seen >= 0;
    }

    fs::path root, dir;
    Image loaded;  // what load of the golden CSV writes
};

// A FIFO and a device are written into, as a shell's > does, and stay what
// they are; a reader of the FIFO gets the bytes.
TEST_F(WeaponsDatTargets, FifoAndDeviceAreWrittenIntoNotReplaced) {
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"load", "weapons.csv", "-o", "fifo"}, std::string(loaded.begin(), loaded.end())},
        {{"dump", "Weapons.dat", "-o", "fifo"}, Text(GOLDEN_CSV)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Open first, so the program's open finds a reader and doesn't wait.
        const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const Result result = Run(c.args);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.expected, Drain(reader));
        close(reader);
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "fifo")));
    }

    if (!MakeDevice(dir / "null", 3) || !MakeDevice(dir / "full", 7))
        GTEST_SKIP() << "no device nodes can be made here";
    const Result into_null = Run({"load", "weapons.csv", "-o", "null"});
    EXPECT_EQ(0, into_null.status) << into_null.err;
    const Result into_full = Run({"dump", "Weapons.dat", "-o", "full"});
    EXPECT_EQ(2, into_full.status);
    EXPECT_EQ("weapons-dat: cannot write full: No space left on device\n", into_full.err);
    for (const char* node : {"null", "full"}) EXPECT_TRUE(IsCharDevice(dir / node)) << node;
    EXPECT_EQ((std::set<std::string>{"Weapons.dat", "weapons.csv", "loaded.dat", "fifo", "null", "full"}), Files());
}

// Refused, naming the target and why, with the target and the folder as
// they were.
TEST_F(WeaponsDatTargets, TargetsThatAreRefused) {
    fs::create_symlink("missing.dat", dir / "dangling.dat");
    fs::create_symlink("loop-b.dat", dir / "loop-a.dat");
    fs::create_symlink("loop-a.dat", dir / "loop-b.dat");
    fs::copy_file(dir / "Weapons.dat", dir / "locked.dat");
    fs::permissions(dir / "locked.dat", fs::perms(0444));
    fs::create_symlink("locked.dat", dir / "to-locked.dat");
    fs::create_directory(dir / "folder");
    fs::create_symlink("weapons.csv", dir / "to-weapons.csv");
    const auto before = Files();
    auto own = [](const std::string& input) {
        return ": it is the input " + input + ", which this command only reads (write to another file)\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"load", "weapons.csv", "-o", "dangling.dat"},
         "weapons-dat: cannot write dangling.dat: a symbolic link to missing.dat, which doesn't exist\n"},
        {{"dump", "Weapons.dat", "-o", "loop-a.dat"},
         "weapons-dat: cannot write loop-a.dat: a symbolic link in a loop\n"},
        // No write bit for anyone, refused even to root.
        {{"load", "weapons.csv", "-o", "locked.dat"}, "weapons-dat: cannot write locked.dat: the file is read-only\n"},
        {{"dump", "Weapons.dat", "-o", "to-locked.dat"},
         "weapons-dat: cannot write to-locked.dat: the file is read-only\n"},
        {{"apply", "Weapons.dat", "../changes.csv", "-o", "folder"},
         "weapons-dat: cannot write folder: Is a directory\n"},
        {{"dump", "folder"}, "weapons-dat: cannot read folder: Is a directory\n"},
        // A command's own input in the other form: the game file as a CSV,
        // the spreadsheet as a Weapons.dat (through a link too), a change set
        // over the file it was made from.
        {{"dump", "Weapons.dat", "-o", "Weapons.dat"}, "weapons-dat: cannot write Weapons.dat" + own("Weapons.dat")},
        {{"load", "weapons.csv", "-o", "to-weapons.csv"},
         "weapons-dat: cannot write to-weapons.csv" + own("weapons.csv")},
        {{"edit", "Weapons.dat", "damage=1", "--csv", "-o", "Weapons.dat"},
         "weapons-dat: cannot write Weapons.dat" + own("Weapons.dat")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " -> " + c.args.back());
        const Result result = Run(c.args);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(c.err, result.err);
    }
    EXPECT_EQ(before, Files());
    for (const char* link : {"dangling.dat", "loop-a.dat", "loop-b.dat", "to-locked.dat"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    EXPECT_EQ(SampleImage(), ReadBytes(dir / "locked.dat"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat"));
    EXPECT_EQ(Text(GOLDEN_CSV), Text(dir / "weapons.csv"));
}

// The temporary file is made only where nothing has its name: a link planted
// there by someone else is neither written through nor left in the target's
// place.
TEST_F(WeaponsDatTargets, PlantedLinkAtTheTemporaryNameIsNotWrittenThrough) {
    WriteText(root / "victim", "someone else's file\n");
    std::string edited = Text(GOLDEN_CSV);
    WriteText(dir / "edited.csv", edited.replace(edited.find(",10524,"), 7, ",1000,"));
    std::string planted;
    const Result result = Run({"load", "edited.csv", "-o", "Weapons.dat"}, -1, [&] {
        planted = "Weapons.dat." + std::to_string(getpid()) + ".tmp";
        if (symlink((root / "victim").c_str(), planted.c_str()) != 0) _exit(125);
    });
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("someone else's file\n", Text(root / "victim"));
    EXPECT_FALSE(fs::is_symlink(dir / "Weapons.dat"));
    EXPECT_EQ(0, Run({"diff", "Weapons.dat", "edited.csv"}).status);
    // Left alone, and nothing else left behind.
    std::set<std::string> expected{"Weapons.dat", "weapons.csv", "loaded.dat", "edited.csv"};
    for (const auto& name : Files())
        if (name.rfind("Weapons.dat.", 0) == 0 && fs::is_symlink(dir / name)) expected.insert(name);
    EXPECT_EQ(5u, expected.size());
    EXPECT_EQ(expected, Files());
}

// A write that doesn't reach standard output fails the run, whichever
// command wrote it, with one message.
TEST_F(WeaponsDatTargets, FullStandardOutputIsAnError) {
    if (!MakeDevice(root / "full", 7)) GTEST_SKIP() << "no device nodes can be made here";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"--version"},
                                               {"help", "load"},
                                               {"dump", "Weapons.dat"},
                                               {"load", "weapons.csv", "-o", "-"},
                                               {"diff", "--csv", "Weapons.dat", "loaded.dat"},
                                               {"check", "Weapons.dat"}}) {
        SCOPED_TRACE(args[0]);
        const int full = open((root / "full").c_str(), O_WRONLY);
        ASSERT_GE(full, 0);
        const Result result = Run(args, full);
        close(full);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("weapons-dat: cannot write standard output: No space left on device\n", result.err);
    }
    EXPECT_TRUE(IsCharDevice(root / "full"));
}

// A Weapons.dat's bytes would garble a terminal: refused, with a hint, as
// compressors refuse; text still goes there.
TEST_F(WeaponsDatTargets, WeaponsDatIsNotWrittenToATerminal) {
    int terminal = -1, seen = -1;
    ASSERT_TRUE(OpenTerminal(terminal, seen));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"load", "weapons.csv", "-o", "-"},
                                               {"apply", "Weapons.dat", "../changes.csv", "-o", "-"},
                                               {"merge", "Weapons.dat", "loaded.dat", "-o", "-"}}) {
        SCOPED_TRACE(args[0]);
        const Result refused = Run(args, seen);
        EXPECT_EQ(2, refused.status);
        EXPECT_EQ(
            "weapons-dat: standard output is a terminal: a Weapons.dat isn't written to one (give -o FILE.dat, or "
            "send it on with > FILE.dat or |)\n",
            refused.err);
        EXPECT_EQ("", Drain(terminal));
    }
    const Result shown = Run({"diff", "Weapons.dat", "weapons.csv", "--csv"}, seen);
    EXPECT_EQ(0, shown.status) << shown.err;
    EXPECT_EQ("row,weapon,column,from,to\r\n", Drain(terminal));
    close(seen);
    close(terminal);
}

// show aligns its columns on a terminal, names to the left and numbers to
// the right, and writes CSV to anything else.
TEST_F(WeaponsDatTargets, ShowIsAlignedOnATerminal) {
    int terminal = -1, seen = -1;
    ASSERT_TRUE(OpenTerminal(terminal, seen));
    const std::vector<std::string> args = {"show",      "Weapons.dat", "--where", "row == 4 or row >= 24",
                                           "--columns", "id,damage"};
    const Result shown = Run(args, seen);
    EXPECT_EQ(0, shown.status) << shown.err;
    EXPECT_EQ(
        "row  name               id  damage\r\n"
        "  4  SixteenCharsLong  -16   13055\r\n"
        " 24  Gun Y168          104   63675\r\n"
        " 25  Gun Z175          110     670\r\n",
        Drain(terminal));
    std::vector<std::string> csv = args;
    csv.push_back("--csv");
    const Result asked = Run(csv, seen);
    EXPECT_EQ(0, asked.status) << asked.err;
    EXPECT_EQ("row,name,id,damage\r\n4,SixteenCharsLong,-16,13055\r\n24,Gun Y168,104,63675\r\n25,Gun Z175,110,670\r\n",
              Drain(terminal));
    const Result piped = Run(args);
    EXPECT_EQ("row,name,id,damage\n4,SixteenCharsLong,-16,13055\n24,Gun Y168,104,63675\n25,Gun Z175,110,670\n",
              piped.out);
    close(seen);
    close(terminal);
}

// The limit is inclusive: a CSV of exactly 1048576 bytes loads, by name and
// on standard input; a byte more is refused.
TEST_F(WeaponsDatTargets, CsvOfExactlyTheLimitIsRead) {
    constexpr std::size_t kLimit = std::size_t{1} << 20;
    std::string csv = Text(GOLDEN_CSV);
    // Lines of spaces, which load skips, up to the limit.
    while (csv.size() < kLimit) csv += std::string(std::min<std::size_t>(kLimit - csv.size(), 1000) - 1, ' ') + "\n";
    ASSERT_EQ(kLimit, csv.size());
    WriteText(dir / "exact.csv", csv);
    WriteText(dir / "over.csv", csv + " ");

    const Result by_name = Run({"load", "exact.csv", "-o", "exact.dat"});
    EXPECT_EQ(0, by_name.status) << by_name.err;
    EXPECT_EQ(loaded, ReadBytes(dir / "exact.dat"));
    fs::copy_file(dir / "exact.csv", root / "empty", fs::copy_options::overwrite_existing);  // standard input
    const Result piped = Run({"load", "-", "-o", "piped.dat"});
    EXPECT_EQ(0, piped.status) << piped.err;
    EXPECT_EQ(loaded, ReadBytes(dir / "piped.dat"));

    const Result over = Run({"load", "over.csv", "-o", "over.dat"});
    EXPECT_EQ(2, over.status);
    EXPECT_EQ("weapons-dat: cannot read over.csv: more than the 1048576 bytes a CSV of the weapon table needs\n",
              over.err);
    EXPECT_FALSE(fs::exists(dir / "over.dat"));
}

// Every output of every command aimed at each of its inputs, by its name and
// through a link: refused, naming both, and every input byte for byte as it
// was; but for the file a command documents changing in place (apply's,
// edit's and merge's FILE as -o), which is written. The report never lands
// on an input, nor on -o's file.
TEST_F(WeaponsDatTargets, NoOutputLandsOnAnInputButTheFileChangedInPlace) {
    WriteText(dir / "changes.csv", "row,weapon,column,from,to\n");
    fs::copy_file(dir / "Weapons.dat", dir / "mod.dat");
    const std::vector<std::string> inputs = {"Weapons.dat", "weapons.csv", "changes.csv", "mod.dat"};
    std::map<std::string, std::string> original;
    for (const std::string& input : inputs) {
        original[input] = Text(dir / input);
        fs::create_symlink(input, dir / ("to-" + input));
    }
    const struct {
        std::vector<std::string> args;  // "{}" is the output
        std::vector<std::string> reads;
        std::string in_place;
    } commands[] = {
        {{"dump", "Weapons.dat", "-o", "{}"}, {"Weapons.dat"}, ""},
        {{"load", "weapons.csv", "-o", "{}"}, {"weapons.csv"}, ""},
        {{"apply", "Weapons.dat", "changes.csv", "-o", "{}"}, {"Weapons.dat", "changes.csv"}, "Weapons.dat"},
        {{"edit", "Weapons.dat", "damage=7", "-o", "{}"}, {"Weapons.dat"}, "Weapons.dat"},
        {{"edit", "Weapons.dat", "damage=7", "--csv", "-o", "{}"}, {"Weapons.dat"}, ""},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "{}"}, {"Weapons.dat", "mod.dat"}, "Weapons.dat"},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "out.dat", "--report", "{}"}, {"Weapons.dat", "mod.dat"}, ""},
    };
    for (const auto& command : commands) {
        for (const std::string& input : command.reads) {
            for (const std::string& out : {input, "to-" + input}) {
                std::vector<std::string> args = command.args;
                std::replace(args.begin(), args.end(), std::string("{}"), out);
                std::string line;
                for (const std::string& arg : args) line += arg + " ";
                SCOPED_TRACE(line);
                const Result result = Run(args);
                if (input == command.in_place) {
                    EXPECT_EQ(0, result.status) << result.err;
                    EXPECT_TRUE(fs::is_symlink(dir / ("to-" + input)));
                    WriteText(dir / input, original[input]);
                } else {
                    EXPECT_EQ(2, result.status);
                    EXPECT_EQ("weapons-dat: cannot write " + out + ": it is the input " + input +
                                  ", which this command only reads (write to another file)\n",
                              result.err);
                }
                fs::remove(dir / "out.dat");
                for (const std::string& each : inputs) EXPECT_EQ(original[each], Text(dir / each)) << each;
            }
        }
    }
    const Result same = Run({"merge", "Weapons.dat", "mod.dat", "-o", "out.dat", "--report", "./out.dat"});
    EXPECT_EQ(2, same.status);
    EXPECT_EQ(0u, same.err.find("weapons-dat: -o out.dat and --report ./out.dat name one file\n")) << same.err;
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

// A finding whose output can't be written is a failure, not a finding.
TEST_F(WeaponsDatTargets, AFindingThatCantBeWrittenExitsTwo) {
    if (!MakeDevice(root / "full", 7)) GTEST_SKIP() << "no device nodes can be made here";
    WriteBytes(dir / "short.dat", Image(100, 4));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"diff", "Weapons.dat", "loaded.dat"},
                                                 std::vector<std::string>{"check", "short.dat"}}) {
        SCOPED_TRACE(args[0]);
        Image changed = SampleImage();
        changed[30] ^= 1;  // a stat of row 0
        WriteBytes(dir / "loaded.dat", changed);
        const int full = open((root / "full").c_str(), O_WRONLY);
        ASSERT_GE(full, 0);
        const Result result = Run(args, full);
        close(full);
        EXPECT_EQ(2, result.status) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("cannot write standard output")) << result.err;
    }
}

}  // namespace
