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

// The write end of a pipe whose reader has gone, as `| true` leaves it.
int PipeWithoutReader() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    return ends[1];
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
            unsetenv("WEAPONS_DAT_BACKUP");  // as the caller's shell may have it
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

    // Each name in `dir` with its file's bytes, inode, mode and times: what
    // a run that writes nothing leaves as it was.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            struct stat st;
            lstat(entry.path().c_str(), &st);
            files[entry.path().filename().string()] =
                (S_ISREG(st.st_mode) ? Text(entry.path()) : "") + "|" + std::to_string(st.st_ino) + "|" +
                std::to_string(st.st_mode) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ctim.tv_sec) + "." +
                std::to_string(st.st_ctim.tv_nsec);
        }
        return files;
    }

    // The files of the runs that write: the game file's edit as a CSV, its
    // change set, a mod of it and one that clashes with it, a table as
    // something else, a folder and a read-only file.
    void MakeWriteFixture() {
        std::string edited = Text(GOLDEN_CSV);
        WriteText(dir / "edited.csv", edited.replace(edited.find(",10524,"), 7, ",1000,"));
        std::string clash = Text(GOLDEN_CSV);
        WriteText(dir / "clash.csv", clash.replace(clash.find(",10524,"), 7, ",1200,"));
        ASSERT_EQ(1, Run({"diff", "--csv", "Weapons.dat", "edited.csv"}).status);
        WriteText(dir / "changes.csv", Text(root / "out"));
        ASSERT_EQ(0, Run({"load", "edited.csv", "-o", "mod.dat"}).status);
        WriteText(dir / "notes.dat", "an older file\n");
        fs::create_directory(dir / "folder");
        fs::copy_file(dir / "Weapons.dat", dir / "locked.dat");
        fs::permissions(dir / "locked.dat", fs::perms(0444));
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

// A name's control characters are escaped in show's table on a terminal,
// as messages escape them, and the columns stay aligned by what the
// terminal shows: a tab as \x09, an accented letter or the euro sign as one
// column. Piped, the CSV keeps the bytes as they are.
TEST_F(WeaponsDatTargets, ShowEscapesNamesOnATerminalAndKeepsItsColumns) {
    // Épée€ in UTF-8.
    const std::string epee =
        "\xc3\x89p\xc3\xa9"
        "e\xe2\x82\xac";
    const std::pair<std::string, std::string> names[] = {
        {"row == 23", "name='E\x1b[2J\a'"}, {"row == 24", "name='T\tab'"}, {"row == 25", "name='" + epee + "'"}};
    for (const auto& [where, name] : names)
        ASSERT_EQ(0, Run({"edit", "Weapons.dat", name, "--where", where, "-o", "Weapons.dat"}).status) << where;
    int terminal = -1, seen = -1;
    ASSERT_TRUE(OpenTerminal(terminal, seen));
    const std::vector<std::string> args = {"show", "Weapons.dat", "--where", "row >= 22", "--columns", "id"};
    const Result shown = Run(args, seen);
    EXPECT_EQ(0, shown.status) << shown.err;
    EXPECT_EQ(
        "row  name           id\r\n"
        " 22  Gun W154       92\r\n"
        " 23  E\\x1B[2J\\x07   98\r\n"
        " 24  T\\x09ab       104\r\n"
        " 25  " +
            epee + "         110\r\n",
        Drain(terminal));
    // The raw bytes of a name that aren't UTF-8 are one \xNN each.
    std::vector<std::string> raw = args;
    raw.push_back("--raw-names");
    EXPECT_EQ(0, Run(raw, seen).status);
    EXPECT_EQ(
        "row  name             id\r\n"
        " 22  Gun W154         92\r\n"
        " 23  E\\x1B[2J\\x07     98\r\n"
        " 24  T\\x09ab         104\r\n"
        " 25  \\xC9p\\xE9e\\x80  110\r\n",
        Drain(terminal));
    EXPECT_EQ("row,id,name\n22,92,Gun W154\n23,98,E\x1b[2J\a\n24,104,\"T\tab\"\n25,110," + epee + "\n", Run(args).out);
    close(seen);
    close(terminal);
}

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
                                               {"merge", "Weapons.dat", "loaded.dat", "-o", "-"},
                                               {"load", "weapons.csv", "-o", "-", "--dry-run"}}) {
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
    EXPECT_EQ("row,id,name,damage\r\n4,-16,SixteenCharsLong,13055\r\n24,104,Gun Y168,63675\r\n25,110,Gun Z175,670\r\n",
              Drain(terminal));
    const Result piped = Run(args);
    EXPECT_EQ("row,id,name,damage\n4,-16,SixteenCharsLong,13055\n24,104,Gun Y168,63675\n25,110,Gun Z175,670\n",
              piped.out);
    close(seen);
    close(terminal);
}

// --columns vanilla.COLUMN shows the --ref file's value of the same row,
// under that header, aligned, as CSV (in dump's order, beside its own
// column) and as JSON (in the order asked) alike.
TEST_F(WeaponsDatTargets, ShowListsAnotherFilesColumnsInEachForm) {
    ASSERT_EQ(0, Run({"edit", "Weapons.dat", "damage=7", "--where", "row == 4", "-o", "mod.dat"}).status);
    int terminal = -1, seen = -1;
    ASSERT_TRUE(OpenTerminal(terminal, seen));
    const std::vector<std::string> args = {"show",      "mod.dat",
                                           "--ref",     "vanilla=Weapons.dat",
                                           "--where",   "row == 4 or row == 25",
                                           "--columns", "vanilla.damage,damage,Vanilla.NAME"};
    const Result aligned = Run(args, seen);
    EXPECT_EQ(0, aligned.status) << aligned.err;
    EXPECT_EQ(
        "row  name              vanilla.damage  damage  vanilla.name\r\n"
        "  4  SixteenCharsLong           13055       7  SixteenCharsLong\r\n"
        " 25  Gun Z175                     670     670  Gun Z175\r\n",
        Drain(terminal));
    close(seen);
    close(terminal);
    const Result csv = Run(args);
    EXPECT_EQ(0, csv.status) << csv.err;
    EXPECT_EQ(
        "row,name,vanilla.name,damage,vanilla.damage\n4,SixteenCharsLong,SixteenCharsLong,7,13055\n25,Gun "
        "Z175,Gun Z175,670,670\n",
        csv.out);
    std::vector<std::string> json_args = args;
    json_args.push_back("--json");
    const Result json = Run(json_args);
    EXPECT_EQ(0, json.status) << json.err;
    EXPECT_EQ(
        "{\n  \"schema_version\": 1,\n  \"weapons\": [\n    {\n      \"row\": 4,\n      \"name\": "
        "\"SixteenCharsLong\",\n      "
        "\"vanilla.damage\": 13055,\n      \"damage\": 7,\n      \"vanilla.name\": \"SixteenCharsLong\"\n    },\n    "
        "{\n      \"row\": 25,\n      \"name\": \"Gun Z175\",\n      \"vanilla.damage\": 670,\n      \"damage\": "
        "670,\n      \"vanilla.name\": \"Gun Z175\"\n    }\n  ]\n}\n",
        json.out);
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

// A dry run writes nothing, no temporary file either, and lists what the
// run would change as diff lists it: from what -o holds, or from the input
// where -o holds no table; an -o not there yet is one it would create, with
// no changes from a table of zeros; its exit status and messages are the
// run's, also for a conflict, an edit that matches nothing and a target the
// run refuses.
TEST_F(WeaponsDatTargets, DryRunListsWhatTheRunWouldChangeAndWritesNothing) {
    MakeWriteFixture();
    fs::copy(dir, root / "fixture", fs::copy_options::recursive);
    const std::string kDry = "weapons-dat: dry run: nothing written; ";
    const struct {
        std::vector<std::string> args;  // the output last
        std::string said;               // the dry run's line beyond the run's messages
    } cases[] = {
        {{"load", "edited.csv", "-o", "Weapons.dat"}, kDry + "the changes listed are to Weapons.dat\n"},
        // A new file: the line says so, and no changes from a table of zeros.
        {{"load", "edited.csv", "-o", "new.dat"}, kDry + "would create new.dat: 26 weapons\n"},
        {{"edit", "Weapons.dat", "damage=7", "--where", "row < 2", "-o", "new.dat"},
         kDry + "would create new.dat: 26 weapons; the changes listed are to Weapons.dat\n"},
        {{"apply", "Weapons.dat", "changes.csv", "-o", "new.csv"},
         kDry + "would create new.csv: 26 weapons; the changes listed are to Weapons.dat\n"},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "new.dat"},
         kDry + "would create new.dat: 26 weapons; the changes listed are to Weapons.dat\n"},
        {{"load", "edited.csv", "-o", "notes.dat"},
         "weapons-dat: notes.dat: not a Weapons.dat: too short: 14 bytes, expected at least 1330; header byte 0 is "
         "97, expected 4; header byte 2 is 32, expected 26\n" +
             kDry + "notes.dat holds no table, so the changes listed are to edited.csv\n"},
        {{"apply", "Weapons.dat", "changes.csv", "-o", "Weapons.dat"},
         kDry + "the changes listed are to Weapons.dat\n"},
        {{"apply", "Weapons.dat", "changes.csv", "-o", "weapons.csv"},
         kDry + "the changes listed are to weapons.csv\n"},
        {{"apply", "clash.csv", "changes.csv", "-o", "new.csv"}, ""},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "loaded.dat"}, kDry + "the changes listed are to loaded.dat\n"},
        {{"merge", "Weapons.dat", "mod.dat", "clash.csv", "-o", "new.dat"}, ""},
        {{"merge", "Weapons.dat", "mod.dat", "clash.csv", "--prefer", "later", "-o", "Weapons.dat"},
         kDry + "the changes listed are to Weapons.dat\n"},
        {{"edit", "Weapons.dat", "damage=7", "--where", "row < 2", "-o", "Weapons.dat"},
         kDry + "the changes listed are to Weapons.dat\n"},
        {{"edit", "Weapons.dat", "damage=7", "--where", "row > 30", "-o", "Weapons.dat"}, ""},
        {{"edit", "Weapons.dat", "damage*=100", "-o", "new.dat"}, ""},
        // Refused, or failing for want of a folder.
        {{"load", "edited.csv", "-o", "edited.csv"}, ""},
        {{"apply", "Weapons.dat", "changes.csv", "-o", "changes.csv"}, ""},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "new.dat", "--report", "mod.dat"}, ""},
        {{"load", "edited.csv", "-o", "folder"}, ""},
        {{"load", "edited.csv", "-o", "locked.dat"}, ""},
        {{"edit", "Weapons.dat", "damage=7", "-o", "no folder/new.dat"}, ""},
    };
    for (const auto& c : cases) {
        const std::string& out = c.args.back();
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        fs::remove_all(dir);
        fs::copy(root / "fixture", dir, fs::copy_options::recursive);
        fs::permissions(dir / "locked.dat", fs::perms(0444));
        const auto before = Snapshot();
        std::vector<std::string> dry_args = c.args;
        dry_args.push_back("--dry-run");
        const Result dry = Run(dry_args);
        EXPECT_EQ(before, Snapshot());

        // What -o held, beside the work folder under its own name.
        const bool held = c.said.find("holds no table") == std::string::npos && fs::is_regular_file(dir / out);
        if (held) fs::copy_file(dir / out, root / ("old-" + out), fs::copy_options::overwrite_existing);
        const Result real = Run(c.args);
        EXPECT_EQ(real.status, dry.status) << dry.err;
        EXPECT_EQ(real.err, c.said.empty() ? dry.err : ReplacedAll(dry.err, c.said, ""));
        EXPECT_NE(std::string::npos, dry.err.find(c.said)) << dry.err;
        if (real.status != 0) {
            EXPECT_EQ("", dry.out);
            continue;
        }
        const Result listed = Run({"diff", held ? "../old-" + out : c.args[1], out});
        EXPECT_EQ(listed.out, dry.out);
    }
}

// With -o - the changes take the result's place on standard output; where
// standard output carries --json's document or --report -'s report, they go
// to standard error.
TEST_F(WeaponsDatTargets, DryRunBesideWhatStandardOutputCarries) {
    MakeWriteFixture();
    const Result listed = Run({"diff", "Weapons.dat", "edited.csv"});
    ASSERT_EQ(1, listed.status);
    const Result into = Run({"apply", "Weapons.dat", "changes.csv", "-o", "-", "--dry-run"});
    EXPECT_EQ(0, into.status) << into.err;
    EXPECT_EQ(listed.out, into.out);
    EXPECT_EQ(
        "weapons-dat: dry run: nothing written; standard output holds no table, so the changes listed are to "
        "Weapons.dat\n",
        into.err);

    const Result json = Run({"apply", "Weapons.dat", "changes.csv", "-o", "new.dat", "--json", "--dry-run"});
    EXPECT_EQ(0, json.status) << json.err;
    EXPECT_NE(std::string::npos, json.out.find("\"written\": false")) << json.out;
    EXPECT_NE(std::string::npos, json.err.find(listed.out)) << json.err;
    const Result report = Run({"merge", "Weapons.dat", "mod.dat", "-o", "new.dat", "--report", "-"});
    ASSERT_EQ(0, report.status) << report.err;
    fs::remove(dir / "new.dat");
    const Result dry_report = Run({"merge", "Weapons.dat", "mod.dat", "-o", "new.dat", "--report", "-", "--dry-run"});
    EXPECT_EQ(0, dry_report.status) << dry_report.err;
    EXPECT_EQ(report.out, dry_report.out);
    EXPECT_NE(std::string::npos, dry_report.err.find(listed.out)) << dry_report.err;
    EXPECT_FALSE(fs::exists(dir / "new.dat"));
}

// --backup keeps each file a write replaces, the first as FILE.~1~ and the
// next as FILE.~2~, with its mode and times, and says which; on every
// command with -o, and for merge's report too.
TEST_F(WeaponsDatTargets, BackupKeepsEachReplacedFile) {
    MakeWriteFixture();
    fs::permissions(dir / "Weapons.dat", fs::perms(0640));
    const struct timespec old_times[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, (dir / "Weapons.dat").c_str(), old_times, 0));
    const Result first = Run({"load", "edited.csv", "-o", "Weapons.dat", "--backup"});
    ASSERT_EQ(0, first.status) << first.err;
    const Image first_result = ReadBytes(dir / "Weapons.dat");
    const Result second = Run({"edit", "Weapons.dat", "damage=7", "-o", "Weapons.dat", "--backup"});
    ASSERT_EQ(0, second.status) << second.err;
    EXPECT_EQ("weapons-dat: kept the old Weapons.dat as Weapons.dat.~1~\n", first.err);
    EXPECT_EQ(0u, second.err.find("weapons-dat: kept the old Weapons.dat as Weapons.dat.~2~\n")) << second.err;
    struct stat st;
    ASSERT_EQ(0, stat((dir / "Weapons.dat.~1~").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(old_times[1].tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(SampleImage(), ReadBytes(dir / "Weapons.dat.~1~"));
    EXPECT_EQ(first_result, ReadBytes(dir / "Weapons.dat.~2~"));

    const std::string kOld = "an older file\n";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> replaced;
    } commands[] = {
        {{"dump", "Weapons.dat", "-o", "a.csv"}, {"a.csv"}},
        {{"apply", "mod.dat", "changes.csv", "-o", "b.dat"}, {"b.dat"}},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "c.dat", "--report", "c.csv"}, {"c.dat", "c.csv"}},
        {{"edit", "Weapons.dat", "damage=7", "--csv", "-o", "d.csv"}, {"d.csv"}},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.args[0]);
        for (const std::string& name : command.replaced) WriteText(dir / name, kOld);
        std::vector<std::string> args = command.args;
        args.push_back("--backup");
        const Result result = Run(args);
        EXPECT_EQ(0, result.status) << result.err;
        for (const std::string& name : command.replaced) {
            EXPECT_EQ(kOld, Text(dir / (name + ".~1~"))) << name;
            EXPECT_NE(kOld, Text(dir / name)) << name;
            EXPECT_NE(std::string::npos, result.err.find("kept the old " + name + " as " + name + ".~1~\n"))
                << result.err;
        }
    }
}

// WEAPONS_DAT_BACKUP=1 makes --backup the default and --no-backup turns it
// off; 0 and empty are off, and any other value is a usage error that writes
// nothing. No backup where nothing is replaced, and none said: a new file,
// a FIFO, standard output, a refused write, a dry run. Through a link the
// backup is beside the file it points to, and named there.
TEST_F(WeaponsDatTargets, BackupByTheEnvironmentAndWhereThereIsNone) {
    MakeWriteFixture();
    auto with = [](const char* value) { return [value] { setenv("WEAPONS_DAT_BACKUP", value, 1); }; };
    const struct {
        std::vector<std::string> args;
        const char* variable;  // or null for none
        int status;
        bool kept;
    } cases[] = {
        {{"load", "edited.csv", "-o", "loaded.dat"}, "1", 0, true},
        {{"load", "edited.csv", "-o", "loaded.dat", "--no-backup"}, "1", 0, false},
        {{"load", "edited.csv", "-o", "loaded.dat"}, "0", 0, false},
        {{"load", "edited.csv", "-o", "loaded.dat"}, "", 0, false},
        {{"load", "edited.csv", "-o", "loaded.dat"}, "yes", 2, false},
        {{"load", "edited.csv", "-o", "loaded.dat", "--backup", "--no-backup"}, nullptr, 2, false},
        {{"load", "edited.csv", "-o", "loaded.dat", "--dry-run"}, "1", 0, false},
        {{"load", "edited.csv", "-o", "new.dat"}, "1", 0, false},
        {{"load", "edited.csv", "-o", "-"}, "1", 0, false},
        {{"dump", "Weapons.dat", "-o", "Weapons.dat"}, "1", 2, false},
        {{"load", "edited.csv", "-o", "locked.dat"}, "1", 2, false},
    };
    for (const auto& c : cases) {
        std::string line = c.variable ? std::string("WEAPONS_DAT_BACKUP=") + c.variable + " " : "";
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        fs::remove(dir / "new.dat");
        const auto files = Files();
        const Image old = ReadBytes(dir / "loaded.dat");
        const Result result = c.variable ? Run(c.args, -1, with(c.variable)) : Run(c.args);
        EXPECT_EQ(c.status, result.status) << result.err;
        auto expected = files;
        if (c.kept) expected.insert("loaded.dat.~1~");
        if (c.args.back() == "new.dat") expected.insert("new.dat");
        EXPECT_EQ(expected, Files());
        if (c.kept) EXPECT_EQ(old, ReadBytes(dir / "loaded.dat.~1~"));
        EXPECT_EQ(c.kept, result.err.find("kept the old loaded.dat as loaded.dat.~1~\n") != std::string::npos)
            << result.err;
        EXPECT_EQ(c.kept, result.err.find("kept the old") != std::string::npos) << result.err;
        fs::remove(dir / "loaded.dat.~1~");
    }
    const Result typo = Run({"load", "edited.csv", "-o", "loaded.dat"}, -1, with("yes"));
    EXPECT_EQ(0u, typo.err.find("weapons-dat: WEAPONS_DAT_BACKUP is \"yes\": set it to 1 to keep backups, or to 0 "
                                "not to (or give --backup or --no-backup)\n"))
        << typo.err;

    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(0, Run({"load", "edited.csv", "-o", "fifo", "--backup"}).status);
    close(reader);
    EXPECT_FALSE(fs::exists(dir / "fifo.~1~"));

    fs::create_directory(dir / "game");
    fs::copy_file(dir / "Weapons.dat", dir / "game" / "Weapons.dat");
    fs::create_symlink("game/Weapons.dat", dir / "link.dat");
    const Result linked = Run({"load", "edited.csv", "-o", "link.dat", "--backup"});
    EXPECT_EQ(0, linked.status);
    EXPECT_EQ("weapons-dat: kept the old link.dat as " + fs::canonical(dir / "game").string() + "/Weapons.dat.~1~\n",
              linked.err);
    EXPECT_EQ(SampleImage(), ReadBytes(dir / "game" / "Weapons.dat.~1~"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link.dat.~1~")));
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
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

// Files are written before standard output's document (--json, --report -),
// and where standard output then fails, a line names each file the run wrote:
// its reader gone (exit 141, as a shell shows SIGPIPE, which must not end the
// run unsaid) or a full disk (2). A run that wrote no file is as quiet as
// before.
TEST_F(WeaponsDatTargets, FilesWrittenBeforeStandardOutputFailedAreSaid) {
    MakeWriteFixture();
    const bool full = MakeDevice(root / "full", 7);
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> written;  // mod.dat's table, or a report
        std::string said;
    } cases[] = {
        {{"merge", "Weapons.dat", "mod.dat", "-o", "m.dat", "--json"}, {"m.dat"}, "m.dat was written"},
        {{"apply", "Weapons.dat", "changes.csv", "-o", "a.dat", "--json"}, {"a.dat"}, "a.dat was written"},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "m.dat", "--report", "-"}, {"m.dat"}, "m.dat was written"},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "m.dat", "--report", "r.json", "--json"},
         {"r.json", "m.dat"},
         "the report r.json and m.dat were written"},
        {{"dump", "Weapons.dat"}, {}, ""},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        const std::string tail = c.said.empty() ? "" : "weapons-dat: " + c.said;
        auto check_written = [&] {
            for (const std::string& name : c.written) {
                EXPECT_TRUE(fs::exists(dir / name)) << name;
                if (name.find(".dat") != std::string::npos) EXPECT_EQ(Text(dir / "mod.dat"), Text(dir / name));
                fs::remove(dir / name);
            }
        };
        const int gone = PipeWithoutReader();
        ASSERT_GE(gone, 0);
        const Result closed = Run(c.args, gone);
        close(gone);
        EXPECT_EQ(141, closed.status) << closed.err;
        EXPECT_EQ(tail.empty() ? "" : tail + "; standard output was not, its reader had gone\n", closed.err);
        check_written();
        if (!full) continue;
        const int to_full = open((root / "full").c_str(), O_WRONLY);
        ASSERT_GE(to_full, 0);
        const Result filled = Run(c.args, to_full);
        close(to_full);
        EXPECT_EQ(2, filled.status);
        EXPECT_EQ(
            "weapons-dat: cannot write standard output: No space left on device\n" + tail + (tail.empty() ? "" : "\n"),
            filled.err);
        check_written();
    }
    if (!full) GTEST_SKIP() << "no device nodes can be made here, so no full disk";
}

// A write of the bytes its target holds leaves it alone, its inode and times
// too, keeps no backup, and says "NAME unchanged"; a dry run says so too.
// This waits for the door to report an unchanged target (WriteDone::unchanged).
TEST_F(WeaponsDatTargets, AWriteOfTheBytesThereLeavesTheTargetAlone) {
    MakeWriteFixture();
    ASSERT_EQ(0, Run({"apply", "Weapons.dat", "changes.csv", "-o", "applied.dat"}).status);
    // Inode and times: what a replace or a rewrite would change.
    auto identity = [this](const std::string& name) {
        struct stat st;
        if (stat((dir / name).c_str(), &st) != 0) return std::string("missing");
        return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
               std::to_string(st.st_ctim.tv_nsec);
    };
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> targets;
        std::string err;  // of the second run
    } cases[] = {
        {{"edit", "Weapons.dat", "damage=damage", "-o", "Weapons.dat", "--backup"},
         {"Weapons.dat"},
         "weapons-dat: Weapons.dat unchanged\nweapons-dat: 26 weapons match, 0 fields change\n"},
        // Applying twice changes nothing.
        {{"apply", "applied.dat", "changes.csv", "-o", "applied.dat", "--backup"},
         {"applied.dat"},
         "weapons-dat: applied.dat unchanged\n"},
        {{"merge", "Weapons.dat", "mod.dat", "-o", "m.dat", "--report", "r.csv", "--backup"},
         {"r.csv", "m.dat"},
         "weapons-dat: the report r.csv unchanged\nweapons-dat: m.dat unchanged\n"},
        {{"load", "edited.csv", "-o", "l.dat"}, {"l.dat"}, "weapons-dat: l.dat unchanged\n"},
        {{"load", "edited.csv", "-o", "l.csv"}, {"l.csv"}, "weapons-dat: l.csv unchanged\n"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        ASSERT_EQ(0, Run(c.args).status);
        const auto files = Files();
        std::vector<std::string> before;
        for (const std::string& target : c.targets) before.push_back(identity(target));
        const Result again = Run(c.args);
        EXPECT_EQ(0, again.status);
        EXPECT_EQ(c.err, again.err);
        EXPECT_EQ(files, Files());
        for (std::size_t i = 0; i < c.targets.size(); ++i) EXPECT_EQ(before[i], identity(c.targets[i])) << c.targets[i];
        std::vector<std::string> dry_args = c.args;
        dry_args.push_back("--dry-run");
        const Result dry = Run(dry_args);
        EXPECT_EQ(0, dry.status);
        for (const std::string& said : Lines(c.err))
            if (said.find(" unchanged") != std::string::npos)
                EXPECT_NE(std::string::npos, dry.err.find(said)) << dry.err;
        // The table written: it holds one, and nothing is listed.
        const std::string& table = c.targets.back();
        EXPECT_NE(std::string::npos, dry.err.find("weapons-dat: dry run: nothing written; " + table +
                                                  " holds the result already, so nothing would change\n"))
            << dry.err;
        EXPECT_EQ(std::string::npos, dry.err.find("holds no table")) << dry.err;
        EXPECT_EQ("", dry.out);
    }
}

}  // namespace
