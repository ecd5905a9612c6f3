// Runs of the built weapons-dat: exit statuses, what goes to standard output
// and to standard error, and what is left in the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "table_fixture.h"
#include "weapons_dat_cli_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// Builds the complete standard-error text of a usage error: the problem after the program's name,
// the command's usage line, then the help command to run. Tests compare the whole stream against
// it, so the wording and the line order here must match the program's output exactly.
std::string UsageOf(const std::string& problem, const std::string& command, const std::string& usage) {
    return "weapons-dat: " + problem + "\nusage: weapons-dat " + usage + "\nMore: weapons-dat help " + command + "\n";
}

// Each command's usage line, as --help lists them.
const std::map<std::string, std::string> kUsages = {
    {"dump", "dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]"},
    {"load", "load IN.csv -o FILE.dat"},
    {"diff", "diff [--csv|--json|--jsonl] A B"},
    {"apply", "apply FILE CHANGES.csv... -o OUT [--force] [--json]"},
    {"edit", "edit FILE ASSIGNMENT... [--where CONDITION] [--clamp] [--csv|--json] [-o OUT]"},
    {"merge",
     "merge BASE MOD... -o OUT [--prefer earlier|later] [--take COLUMN=MOD]... [--drop MOD:COLUMN]... [--report "
     "REPORT] [--json]"},
    {"check", "check [--json] FILE.dat"},
    {"merge-driver", "merge-driver BASE OURS THEIRS [PATH]"},
    {"show", "show FILE [--where CONDITION] [--columns COL,...] [--csv|--json|--jsonl]"},
};

// kUsages.at throws std::out_of_range for a command not in the table, so a case with a misspelled
// or unlisted command fails loudly rather than comparing against an empty usage line.
std::string UsageOf(const std::string& problem, const std::string& command) {
    return UsageOf(problem, command, kUsages.at(command));
}

const std::string kBadCsvProblems =
    "bad.csv:5: row 3: column damage: expected a whole number in 0..65535, got \"70000\"\n"
    "bad.csv:27: row 25: column name: a quote inside a field that isn't quoted\n";

// A command line that is a usage error, and the problem it is said to be.
struct UsageCase {
    // The command line after the program's name, split by the shell; its first word picks the
    // usage line that is expected.
    std::string args;
    // Only the problem text; the usage and help lines are added from the command.
    std::string problem;
};

// A command line, its exit status and both its streams.
struct RunCase {
    // Arguments as the shell sees them, redirections included.
    std::string args;
    // Expected exit status: in these cases 0 is success, 1 a found difference, an invalid file or
    // a conflict, and 2 an error.
    int status;
    // Compared as a whole with the run's standard output, not searched.
    std::string out;
    // Compared as a whole with the run's standard error.
    std::string err;
};

// Table-driven helpers shared by the command-line tests; each checks the folder listing once,
// after all of its cases have run.
class WeaponsDatLines : public WeaponsDatRun {
protected:
    // Each gives its exit status and streams, and together they write no
    // file.
    template <std::size_t N>
    void ExpectRuns(const RunCase (&cases)[N]) {
        for (const RunCase& c : cases) {
            // Tags every failure with its command line, since one test runs many cases.
            SCOPED_TRACE("weapons-dat " + c.args);
            const Result result = Run(c.args);
            EXPECT_EQ(c.status, result.status);
            EXPECT_EQ(c.out, result.out);
            EXPECT_EQ(c.err, result.err);
        }
        // A stray output or temporary file from any case shows up as an extra name against the
        // fixture's snapshot.
        EXPECT_EQ(before, Files());
    }

    // Each exits 2 with its problem and its command's usage on standard
    // error (and no sanitizer's report), nothing on standard output, and
    // writes no file.
    template <std::size_t N>
    void ExpectUsageErrors(const UsageCase (&cases)[N]) {
        for (const UsageCase& c : cases) {
            SCOPED_TRACE("weapons-dat " + c.args);
            const Result result = Run(c.args);
            EXPECT_EQ(2, result.status);
            EXPECT_EQ("", result.out);
            // The command is the text before the first space: "merge" from "merge Weapons.dat -o
            // out.dat". For "dump" there is no space, so find gives npos and substr takes the
            // whole string.
            EXPECT_EQ(UsageOf(c.problem, c.args.substr(0, c.args.find(' '))), result.err);
        }
        EXPECT_EQ(before, Files());
    }
};

// Covers how statuses split between 0, 1 and 2, read and write errors, argument errors, standard
// input and output, and size limits; after all cases the folder must be unchanged and the sample
// file intact.
TEST_F(WeaponsDatLines, ExitStatusAndBothStreams) {
    const std::string golden = Text(GOLDEN_CSV);
    // diff reports a difference on standard output with status 1, while problems go to standard
    // error with status 2. huge.dat passes check because its first bytes are the sample's, whereas
    // /dev/zero through standard input is cut off after 1048576 bytes. /dev/zero named directly is
    // refused as a device, and the message suggests - instead. load from bad.csv aims its output
    // at Weapons.dat, so that case also tests that a failed load leaves its target alone.
    const RunCase cases[] = {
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
        {"frob", 2, "",
         "weapons-dat: no such command: frob\nusage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n"},
        {"help frob", 2, "",
         "weapons-dat: no such command: frob\nusage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n"},
        {"load weapons.csv", 2, "",
         "weapons-dat: -o FILE is required\nusage: weapons-dat load IN.csv -o FILE.dat\nMore: weapons-dat help load\n"},
        {"dump", 2, "",
         "weapons-dat: expected 1 file name, got 0\nusage: weapons-dat dump FILE.dat [--json|--jsonl] [-o OUT.csv] "
         "[--sep \";\"|tab] [--excel]\n"
         "More: weapons-dat help dump\n"},
        {"diff Weapons.dat", 2, "",
         "weapons-dat: expected 2 file names, got 1\nusage: weapons-dat diff [--csv|--json|--jsonl] A B\nMore: "
         "weapons-dat "
         "help "
         "diff\n"},
        {"dump Weapons.dat -x", 2, "",
         "weapons-dat: unknown option -x\nusage: weapons-dat dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep "
         "\";\"|tab] "
         "[--excel]\n"
         "More: weapons-dat help dump\n"},
        {"dump Weapons.dat -o", 2, "",
         "weapons-dat: -o needs a file name\nusage: weapons-dat dump FILE.dat [--json|--jsonl] [-o OUT.csv] "
         "[--sep \";\"|tab] [--excel]\n"
         "More: weapons-dat help dump\n"},
        {"check -o x.dat Weapons.dat", 2, "",
         "weapons-dat: unknown option -o\nusage: weapons-dat check [--json] FILE.dat\nMore: weapons-dat help check\n"},
        {"diff Weapons.dat EDITED.CSV", 1, "row 3 \"Gun D21\": damage 10524 -> 1000\n", ""},
        {"help dump load", 2, "",
         "weapons-dat: help takes one command\nusage: weapons-dat COMMAND ...\n"
         "More: weapons-dat --help\n"},
        {"help help dump", 2, "",
         "weapons-dat: help takes one command\nusage: weapons-dat COMMAND ...\n"
         "More: weapons-dat --help\n"},
        {"help help", 0,
         "usage: weapons-dat help [COMMAND]\n\n"
         "Without COMMAND, what --help says: what the tool does and its commands. With\n"
         "COMMAND, that command's usage and all it does, as COMMAND --help says it.\n",
         ""},
        {"--version foo", 2, "",
         "weapons-dat: --version takes nothing after it\nusage: weapons-dat COMMAND ...\n"
         "More: weapons-dat --help\n"},
        {"diff Weapons.dat edited.csv -o x.dat", 2, "",
         UsageOf("unknown option -o", "diff", "diff [--csv|--json|--jsonl] A B")},
        {"dump Weapons.dat -o a.csv -o b.csv", 2, "",
         UsageOf("-o given twice", "dump", "dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]")},
        // The output's name without -o.
        {"load weapons.csv Weapons.dat", 2, "",
         UsageOf("expected 1 file name, got 2; to write Weapons.dat, type: weapons-dat load weapons.csv -o Weapons.dat",
                 "load", "load IN.csv -o FILE.dat")},
        {"dump 'my file.dat' out.csv", 2, "",
         UsageOf("expected 1 file name, got 2; to write out.csv, type: weapons-dat dump \"my file.dat\" -o out.csv",
                 "dump", "dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]")},
        // Standard input and output.
        {"dump - <Weapons.dat", 0, golden, ""},
        {"dump Weapons.dat -o -", 0, golden, ""},
        {"check - <short.dat", 1, "too short: 100 bytes, expected at least 1330\n", ""},
        {"diff - edited.csv <Weapons.dat", 1, "row 3 \"Gun D21\": damage 10524 -> 1000\n", ""},
        {"load - -o x.dat <bad.csv", 2, "",
         Replaced(Replaced(kBadCsvProblems, "bad.csv", "standard input"), "bad.csv", "standard input")},
        {"dump - <short.dat", 2, "",
         "weapons-dat: standard input: not a Weapons.dat: too short: 100 bytes, expected at least 1330\n"},
        {"diff - - <Weapons.dat", 2, "",
         UsageOf("- given twice: standard input can be read once", "diff", "diff [--csv|--json|--jsonl] A B")},
        // Big and endless inputs: refused, or read no further than needed.
        {"check huge.dat", 0, "valid\n", ""},
        {"check - </dev/zero", 2, "",
         "weapons-dat: cannot read standard input: more than 1048576 bytes, more than a Weapons.dat or a CSV of it "
         "needs (give a bigger file by its name)\n"},
        {"load - -o x.dat </dev/zero", 2, "",
         "weapons-dat: cannot read standard input: more than 1048576 bytes, more than a Weapons.dat or a CSV of it "
         "needs (give a bigger file by its name)\n"},
        {"check /dev/zero", 2, "",
         "weapons-dat: cannot read /dev/zero: a device, not a file (send it to standard input as - instead)\n"},
        {"load huge.csv -o x.dat", 2, "",
         "weapons-dat: cannot read huge.csv: more than the 1048576 bytes a CSV of the weapon table needs\n"},
        // A failed write leaves no temporary file.
        {"load weapons.csv -o folder", 2, "", "weapons-dat: cannot write folder: Is a directory\n"},
    };
    ExpectRuns(cases);
    // The bad.csv load targeted Weapons.dat; the file still holding the sample's bytes shows that
    // the failed load did not touch it.
    EXPECT_EQ(Image(SampleImage()), ReadBytes(dir / "Weapons.dat"));
    // The load aimed at the folder failed; an empty folder shows that no temporary file was left
    // inside it either.
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// Every command, with none of its file names and with one too few: a usage
// error and nothing else, also for those that take any number of them.
TEST_F(WeaponsDatLines, TooFewFileNamesIsAUsageErrorOfEveryCommand) {
    // Some cases give options but no file names, such as "dump -o out.csv": out.csv is the value
    // of -o, so the count of file names is still 0.
    const UsageCase cases[] = {
        {"dump", "expected 1 file name, got 0"},
        {"dump -o out.csv", "expected 1 file name, got 0"},
        {"load", "expected 1 file name, got 0"},
        {"load -o out.dat", "expected 1 file name, got 0"},
        {"diff", "expected 2 file names, got 0"},
        {"diff --csv Weapons.dat", "expected 2 file names, got 1"},
        {"apply", "expected at least 2 file names, got 0"},
        {"apply Weapons.dat", "expected at least 2 file names, got 1"},
        {"apply -o out.dat", "expected at least 2 file names, got 0"},
        {"apply Weapons.dat -o out.dat", "expected at least 2 file names, got 1"},
        {"edit", "expected at least 1 file name, got 0"},
        {"edit --where 'row < 5' --csv", "expected at least 1 file name, got 0"},
        {"edit Weapons.dat", "expected an assignment after the file, such as damage*=1.2"},
        {"merge", "expected at least 2 file names, got 0"},
        {"merge Weapons.dat", "expected at least 2 file names, got 1"},
        {"merge --prefer later -o out.dat", "expected at least 2 file names, got 0"},
        {"merge Weapons.dat -o out.dat", "expected at least 2 file names, got 1"},
        {"check", "expected 1 file name, got 0"},
        {"show", "expected 1 file name, got 0"},
        {"show --where 'row < 5' --columns damage", "expected 1 file name, got 0"},
        {"merge-driver", "expected 3 to 4 file names, got 0"},
        {"merge-driver Weapons.dat Weapons.dat", "expected 3 to 4 file names, got 2"},
    };
    // Besides the status, each standard error must carry this command's usage line from kUsages.
    ExpectUsageErrors(cases);
    std::set<std::string> commands;
    // The commands that the table covers, each taken as the first word of a case.
    for (const auto& c : cases) commands.insert(c.args.substr(0, c.args.find(' ')));

    // The table has every command --help lists.
    std::set<std::string> listed;
    // Reads the command list from the --help summary: an entry is a line that starts with two
    // spaces followed by a lowercase letter, and its name runs up to the next space.
    std::istringstream help(Run("--help").out);
    for (std::string line; std::getline(help, line);)
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && std::islower(static_cast<unsigned char>(line[2])))
            listed.insert(line.substr(2, line.find(' ', 2) - 2));
    // help has no file names to leave out, so it is left out of the comparison. The equality then
    // fails both when a listed command has no case and when a case names a command that is not
    // listed.
    listed.erase("help");
    EXPECT_EQ(listed, commands);
}

// An option twice, even with the same value, is refused rather than the last
// one taken; so is a value given to a flag. Each line would run without it.
TEST_F(WeaponsDatLines, EachOptionOnceAndNoValueForAFlag) {
    // Each line would be valid without its repeat or value. The pairs "--where=" and "--where",
    // and the empty value in "--csv=", show that the check is on the option appearing at all, not
    // on what its value is.
    const UsageCase cases[] = {
        {"edit Weapons.dat damage=1 --where 'row < 5' --where 'row > 20'", "--where given twice"},
        {"edit Weapons.dat damage=1 --where='row < 5' --where 'row < 5'", "--where given twice"},
        {"merge Weapons.dat edited.csv -o out.dat --prefer later --prefer earlier", "--prefer given twice"},
        {"merge Weapons.dat edited.csv -o out.dat --prefer=later --prefer=later", "--prefer given twice"},
        {"merge Weapons.dat edited.csv -o out.dat --report a.csv --report=b.csv", "--report given twice"},
        {"apply Weapons.dat edited.csv -o out.dat -o other.dat", "-o given twice"},
        {"diff --csv --csv Weapons.dat edited.csv", "--csv given twice"},
        {"edit Weapons.dat damage=1 --csv --clamp --csv", "--csv given twice"},
        {"edit Weapons.dat damage=1 --clamp --clamp", "--clamp given twice"},
        {"dump --textconv Weapons.dat --textconv", "--textconv given twice"},
        {"load --raw-names weapons.csv --raw-names -o out.dat", "--raw-names given twice"},
        {"diff --csv=x Weapons.dat edited.csv", "--csv takes no value"},
        {"diff --csv= Weapons.dat edited.csv", "--csv takes no value"},
        {"dump --raw-names=1 Weapons.dat", "--raw-names takes no value"},
        {"dump --textconv=yes Weapons.dat", "--textconv takes no value"},
        {"edit Weapons.dat damage=1 --clamp=yes", "--clamp takes no value"},
    };
    ExpectUsageErrors(cases);
}

// After --, a word that looks like an option is a file name; - is still
// standard input, and options before -- count.
TEST_F(WeaponsDatLines, DoubleDashEndsTheOptions) {
    // Files whose names look like options, "--" among them, so that only the -- separator lets
    // them be read as files; before is taken again to include them.
    for (const char* name : {"-o", "--csv", "--help", "--"}) fs::copy_file(dir / "Weapons.dat", dir / name);
    fs::copy_file(dir / "edited.csv", dir / "-e.csv");
    before = Files();
    const std::string golden = Text(GOLDEN_CSV);
    // In "dump -- Weapons.dat -o out.csv", the -o after -- is a third file name, hence "got 3".
    // The hints move -o in front of -- in the suggested command, where it still parses as an
    // option.
    const RunCase cases[] = {
        {"dump -- -o", 0, golden, ""},
        {"dump -- --help", 0, golden, ""},
        {"check -- --", 0, "valid\n", ""},
        {"diff -- --csv Weapons.dat", 0, "", ""},
        {"diff --csv -- Weapons.dat -e.csv", 1, "row,weapon,column,from,to\n3,Gun D21,damage,10524,1000\n", ""},
        {"check -- - <short.dat", 1, "too short: 100 bytes, expected at least 1330\n", ""},
        {"diff -- - -e.csv <Weapons.dat", 1, "row 3 \"Gun D21\": damage 10524 -> 1000\n", ""},
        {"dump -- -x", 2, "", "weapons-dat: cannot read -x: No such file or directory\n"},
        {"dump -- Weapons.dat -o out.csv", 2, "", UsageOf("expected 1 file name, got 3", "dump")},
        // The hint puts -o where it is an option.
        {"dump -- Weapons.dat -x.csv", 2, "",
         UsageOf("expected 1 file name, got 2; to write -x.csv, type: weapons-dat dump -o -x.csv -- Weapons.dat",
                 "dump")},
        {"dump Weapons.dat out.csv --", 2, "",
         UsageOf("expected 1 file name, got 2; to write out.csv, type: weapons-dat dump Weapons.dat -o out.csv --",
                 "dump")},
    };
    ExpectRuns(cases);

    // An option given before -- still takes effect, and the file named --csv is read as the input.
    const Result dump = Run("dump -o out.csv -- --csv");
    EXPECT_EQ(0, dump.status) << dump.err;
    EXPECT_EQ(golden, Text(dir / "out.csv"));
}

TEST_F(WeaponsDatRun, LoadToStandardOutputGivesTheFilesBytes) {
    // The expected image is built in this process, by decoding the sample into the_table and
    // encoding it again, without running the program.
    DecodeWeapons(SampleImage().data(), the_table);
    // weapons.csv goes in through standard input, and the file's bytes come out on standard output
    // because of -o -.
    Result load = Run("load - -o - <weapons.csv");
    EXPECT_EQ(0, load.status) << load.err;
    EXPECT_TRUE(SameImage(EncodeTable(), Image(load.out.begin(), load.out.end())));
    // Writing to standard output creates nothing in the folder.
    EXPECT_EQ(before, Files());
}

// The target is replaced, not written in place: through a link, the file it
// points to; a hard link to the old file keeps the old bytes; the mode stays.
TEST_F(WeaponsDatRun, WritingReplacesTheFileALinkPointsToAndKeepsItsMode) {
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy_file(dir / "Weapons.dat", elsewhere / "game.dat");
    // The link's target is relative to the link's own folder, so from dir it reaches
    // root/elsewhere/game.dat.
    fs::create_symlink("../elsewhere/game.dat", dir / "link.dat");
    // old.dat shares game.dat's file. If the program wrote game.dat in place, old.dat would change
    // too, so old.dat keeping the sample's bytes shows that game.dat was replaced.
    fs::create_hard_link(elsewhere / "game.dat", elsewhere / "old.dat");
    // A 0600 mode on the link's target, which the replacement must carry over.
    fs::permissions(elsewhere / "game.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::copy_file(dir / "Weapons.dat", dir / "group.dat");
    fs::permissions(dir / "group.dat", fs::perms(0640));
    // Only names in dir are tracked by Files; elsewhere is counted separately at the end.
    before.insert({"link.dat", "group.dat"});

    Result load = Run("load edited.csv -o link.dat");
    EXPECT_EQ(0, load.status) << load.err;
    Result dump = Run("dump Weapons.dat -o group.dat");  // a CSV over it, only to see its mode kept
    EXPECT_EQ(0, dump.status) << dump.err;

    // The link is still a symlink: the write went to its target instead of putting a regular file
    // in the link's place.
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    // The same load aimed at a plain file, giving the bytes that game.dat should now hold.
    Run("load edited.csv -o edited.dat");
    EXPECT_EQ(ReadBytes(dir / "edited.dat"), ReadBytes(elsewhere / "game.dat"));
    EXPECT_EQ(Image(SampleImage()), ReadBytes(elsewhere / "old.dat"));
    // Masked with perms::mask so that only permission bits are compared.
    EXPECT_EQ(fs::perms(0600), fs::status(elsewhere / "game.dat").permissions() & fs::perms::mask);
    EXPECT_EQ(fs::perms(0640), fs::status(dir / "group.dat").permissions() & fs::perms::mask);
    before.insert("edited.dat");
    EXPECT_EQ(before, Files());
    // game.dat and old.dat are the only entries elsewhere should hold.
    EXPECT_EQ(2, std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()));  // no temporary file
}

// A load onto the sample's own file must give back the re-encoded image, and dump must write the
// golden CSV both as a new file and over an existing one, with nothing on either stream.
TEST_F(WeaponsDatRun, LoadAndDumpReplaceTheirTargetAndLeaveNoTemporaryFile) {
    DecodeWeapons(SampleImage().data(), the_table);
    const Image saved = EncodeTable();
    Result load = Run("load weapons.csv -o Weapons.dat");
    EXPECT_EQ(0, load.status) << load.err;
    EXPECT_EQ("", load.out + load.err);
    EXPECT_TRUE(SameImage(saved, ReadBytes(dir / "Weapons.dat")));

    for (int run = 0; run < 2; ++run) {  // the second over an older file
        // The old text differs from the golden CSV, so any leftover of it or a skipped write would
        // fail the comparison below.
        if (run == 1) WriteText(dir / "out.csv", "an older dump\n");
        Result dump = Run("dump Weapons.dat -o out.csv");
        EXPECT_EQ(0, dump.status) << dump.err;
        EXPECT_EQ("", dump.out + dump.err);
        EXPECT_EQ(Text(GOLDEN_CSV), Text(dir / "out.csv"));
    }
    // out.csv is the only name the runs add.
    before.insert("out.csv");
    EXPECT_EQ(before, Files());
}

// Names in Windows-1252 by default, as bytes with --raw-names, for each of
// the commands that read or write them; a note leaves the exit status be.
TEST_F(WeaponsDatRun, RawNamesAndNotes) {
    Image epee = SampleImage();
    // Where row 2's name starts in the image: the record's offset plus the name field's offset
    // within a record.
    const std::size_t name_at = RecordAt(2) + kNameAt;
    // The literal is split in two because a hex escape takes every hex digit that follows it, so
    // \xE9 followed directly by e would become a single escape.
    const char bytes[] =
        "\xC9p\xE9"
        "e";
    // sizeof counts the terminating NUL, so five bytes are copied and the last of them ends the
    // name.
    std::copy(bytes, bytes + sizeof bytes, epee.begin() + static_cast<std::ptrdiff_t>(name_at));
    WriteBytes(dir / "epee.dat", epee);
    const Result dump = Run("dump epee.dat -o epee.csv");
    EXPECT_EQ(0, dump.status) << dump.err;
    // By default dump converts the name, so the CSV holds two-byte sequences where the record has
    // single high bytes; with --raw-names the record's bytes come out unchanged.
    EXPECT_NE(std::string::npos, Text(dir / "epee.csv")
                                     .find("2,-28,\xC3\x89p\xC3\xA9"
                                           "e,"));
    EXPECT_NE(std::string::npos, Run("dump epee.dat --raw-names")
                                     .out.find("2,-28,\xC9p\xE9"
                                               "e,"));

    // Read as bytes, the name is other text than name_bytes holds: its bytes
    // put there too.
    const std::string epee_csv = Text(dir / "epee.csv");
    // The name_bytes cell shows the name's bytes in hex. The edit replaces everything from that
    // hex to the end of its line with the converted text's bytes followed by other bytes, so the
    // name text and name_bytes no longer agree.
    const std::size_t hex_at = epee_csv.find("C9 70 E9 65");
    const std::string edited = epee_csv.substr(0, hex_at) + "C3 89 70 C3 A9 65 00 00 63 63 63 63 63 63 63 63" +
                               epee_csv.substr(epee_csv.find('\n', hex_at));
    WriteBytes(dir / "epee.csv", Image(edited.begin(), edited.end()));
    // With --raw-names, load takes the name text's bytes as they stand. The memcmp below checks 7
    // bytes: the six bytes of the converted name and the NUL after them.
    const Result raw_load = Run("load --raw-names epee.csv -o raw.dat");
    EXPECT_EQ(0, raw_load.status) << raw_load.err;
    EXPECT_EQ(0, std::memcmp("\xC3\x89p\xC3\xA9"
                             "e",
                             &ReadBytes(dir / "raw.dat")[name_at], 7));
    // diff with --raw-names prints the old name's high bytes as \x escapes and the new name's
    // bytes raw; the name is the only difference, so the status is 1.
    const Result diff = Run("diff epee.dat raw.dat --raw-names");
    EXPECT_EQ(1, diff.status);
    EXPECT_EQ(
        "row 2 \"\\xC9p\\xE9"
        "e\": name \"\\xC9p\\xE9"
        "e\" -> \"\xC3\x89p\xC3\xA9"
        "e\"\n",
        diff.out);

    std::string notes;  // the golden file with an empty notes column
    std::istringstream golden(Text(GOLDEN_CSV));
    // notes is empty only while the first line is handled, so the header gets ",notes" and every
    // data line gets an empty cell.
    for (std::string line; std::getline(golden, line);) notes += line + (notes.empty() ? ",notes\n" : ",\n");
    WriteBytes(dir / "notes.csv", Image(notes.begin(), notes.end()));
    const Result noted = Run("diff Weapons.dat notes.csv");
    EXPECT_EQ(0, noted.status);
    EXPECT_EQ("", noted.out);
    // An unknown column only produces a note on standard error: diff still finds no difference and
    // exits 0.
    EXPECT_EQ("notes.csv:1: column #28 \"notes\" is not one of the weapon table's: ignored\n", noted.err);
}

TEST_F(WeaponsDatRun, HelpOnStandardOutput) {
    const Result summary = Run("--help");
    EXPECT_EQ(0, summary.status);
    EXPECT_EQ("", summary.err);
    // Spot checks that the summary carries each command's usage line, for some of them only its
    // start.
    for (const char* usage :
         {"dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]", "load IN.csv -o FILE.dat",
          "diff [--csv|--json|--jsonl] A B", "check [--json] FILE.dat", "apply FILE CHANGES.csv... -o OUT",
          "merge BASE MOD... -o OUT [--prefer earlier|later]", "merge-driver BASE OURS THEIRS [PATH]"})
        EXPECT_NE(std::string::npos, summary.out.find(usage)) << usage;
    // help, -h and /? all print the same summary; the quotes stop the shell from expanding /? as a
    // file pattern.
    for (const char* args : {"help", "-h", "/?"})
        EXPECT_EQ(summary.out, Run(std::string("'") + args + "'").out) << args;

    // The golden CSV's header line, which dump's help must contain.
    const std::string header = Text(GOLDEN_CSV).substr(0, Text(GOLDEN_CSV).find('\n'));
    for (const char* args : {"help dump", "dump --help", "dump -h", "dump '/?'"}) {
        const Result dump = Run(args);
        EXPECT_EQ(0, dump.status) << args;
        EXPECT_EQ(0u,
                  dump.out.find(
                      "usage: weapons-dat dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]\n"))
            << args;
        EXPECT_NE(std::string::npos, dump.out.find(header)) << args;
    }
    EXPECT_NE(std::string::npos, Run("help load").out.find("id -128..127, stats 0..65535, val0.. 0..255"));

    // A console wraps a longer line in the middle of a word. The usage line
    // and dump's header (a word indented) are as long as they are.
    for (const char* args : {"--help", "help dump", "help load", "help diff", "help apply", "help edit", "help merge",
                             "help check", "help merge-driver"}) {
        // The first line is the usage line and is skipped. A later line is checked only if there
        // is a space after its first word, found after any indent, so a single indented word such
        // as dump's header may run past 80 columns.
        std::istringstream text(Run(args).out);
        std::string line;
        std::getline(text, line);
        while (std::getline(text, line))
            if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos)
                EXPECT_LE(line.size(), 80u) << args << ": " << line;
    }
}

// diff --csv, apply, merge and the git driver on the sample: mod A sets row
// 3's damage to 1000, mod B row 5's ammo to 7, mod C row 3's damage to 1200.
TEST_F(WeaponsDatRun, ChangeSetsAppliedAndModsMerged) {
    const std::string golden = Text(GOLDEN_CSV);
    auto write = [&](const char* name, const std::string& text) {
        WriteBytes(dir / name, Image(text.begin(), text.end()));
    };
    // Replaced changes only the first match, and the commas around each value stop it from
    // matching the same digits inside a longer number.
    write("b.csv", Replaced(golden, ",14609,", ",7,"));
    write("c.csv", Replaced(golden, ",10524,", ",1200,"));
    write("a-changes.csv", "row,weapon,column,from,to\n3,Gun D21,damage,10524,1000\n");
    write("b-changes.csv", "row,weapon,column,from,to\n5,Gun F35,ammo,14609,7\n");
    write("c-changes.csv", "row,weapon,column,from,to\n3,Gun D21,damage,10524,1200\n");
    write("bad-changes.csv", "row,weapon,column,from,to\n3,Gun D21,dmg,10524,1000\n40,x,ammo,1,x\n");
    ASSERT_EQ(0, Run("load edited.csv -o a.dat").status);
    ASSERT_EQ(0, Run("load b.csv -o b.dat").status);
    ASSERT_EQ(0, Run("load c.csv -o c.dat").status);
    // Taken again so that each case can only add its own output to these inputs.
    before = Files();
    const std::string conflict = "row 3 \"Gun D21\": damage: Weapons.dat has 10524, a.dat 1000, c.dat 1200";
    // apply onto a.dat succeeds although a.dat already holds 1000, which is the change's "to"
    // value, while onto c.dat, which holds 1200, the change's "from" of 10524 does not match and
    // it conflicts. missing.csv never causes an error because bad-changes.csv stops the run first.
    const struct {
        std::string args;
        int status;
        std::string out;
        std::string err;
        const char* writes;  // the file written, or nullptr
    } cases[] = {
        {"diff --csv Weapons.dat edited.csv", 1, "row,weapon,column,from,to\n3,Gun D21,damage,10524,1000\n", "",
         nullptr},
        {"diff --csv Weapons.dat weapons.csv", 0, "row,weapon,column,from,to\n", "", nullptr},
        {"diff --csv a.dat b.dat", 1,
         "row,weapon,column,from,to\n3,Gun D21,damage,1000,10524\n5,Gun F35,ammo,14609,7\n", "", nullptr},
        {"apply Weapons.dat a-changes.csv b-changes.csv -o out.dat", 0, "", "", "out.dat"},
        {"apply a.dat a-changes.csv -o out.dat", 0, "", "", "out.dat"},
        {"apply Weapons.dat a-changes.csv c-changes.csv -o out.dat", 1, "",
         "row 3 \"Gun D21\": damage: Weapons.dat has 10524, a-changes.csv 10524 -> 1000, c-changes.csv 10524 -> "
         "1200\nweapons-dat: 1 conflict, nothing written\n",
         nullptr},
        {"apply c.dat a-changes.csv -o out.dat", 1, "",
         "row 3 \"Gun D21\": damage: c.dat has 1200, a-changes.csv 10524 -> 1000\n"
         "weapons-dat: 1 conflict, nothing written\n",
         nullptr},
        // Stopped at the first change set with problems.
        {"apply Weapons.dat a-changes.csv bad-changes.csv missing.csv -o out.dat", 2, "",
         "bad-changes.csv:2: row 3: column column: no such column: \"dmg\"; the grid's \"Dmg\" column is unkn0\n"
         "bad-changes.csv:3: column row: expected a whole number in 0..25, got \"40\"\n"
         "bad-changes.csv:3: column to: expected a whole number in 0..65535, got \"x\"\n",
         nullptr},
        {"apply Weapons.dat a-changes.csv", 2, "",
         "weapons-dat: -o FILE is required\nusage: weapons-dat apply FILE CHANGES.csv... -o OUT [--force] [--json]\n"
         "More: weapons-dat help apply\n",
         nullptr},
        {"merge Weapons.dat a.dat b.dat -o out.csv", 0, "", "", "out.csv"},
        {"merge Weapons.dat a.dat b.dat c.dat -o out.dat", 1, "",
         "row 3 \"Gun D21\": damage: Weapons.dat has 10524, a.dat 1000, c.dat 1200\n"
         "weapons-dat: 1 conflict, nothing written\n",
         nullptr},
        {"merge Weapons.dat a.dat c.dat -o out.dat --prefer later", 0, "", conflict + "; took c.dat\n", "out.dat"},
        {"merge Weapons.dat a.dat c.dat -o out.dat --prefer=earlier", 0, "", conflict + "; took a.dat\n", "out.dat"},
        {"merge Weapons.dat a.dat c.dat -o out.dat --prefer last", 2, "",
         "weapons-dat: --prefer takes earlier or later, got \"last\"\n", nullptr},
        {"merge Weapons.dat short.dat -o out.dat", 2, "",
         "weapons-dat: short.dat: not a Weapons.dat: too short: 100 bytes, expected at least 1330\n", nullptr},
        {"dump --textconv short.dat", 0,
         "(weapons-dat: not a Weapons.dat: too short: 100 bytes, expected at least 1330; FNV-1a of its bytes: "
         "f11e447d19cdca64)\n",
         "", nullptr},
        {"dump --textconv Weapons.dat", 0, golden, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("weapons-dat " + c.args);
        // Both possible outputs are removed before each case, so the listing shows only what this
        // case wrote.
        fs::remove(dir / "out.dat");
        fs::remove(dir / "out.csv");
        Result result = Run(c.args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
        // Expected listing: the snapshot plus this case's one output, if it has one; a failed run
        // must leave neither an output nor a temporary file.
        std::set<std::string> expected = before;
        if (c.writes) expected.insert(c.writes);
        EXPECT_EQ(expected, Files());
    }
    // What the written ones hold.
    auto diff_csv = [&](const std::string& a, const std::string& b) { return Run("diff --csv " + a + " " + b).out; };
    // out.dat from applying A's and B's change sets, used below as the reference for merging the
    // same two mods.
    EXPECT_EQ(0, Run("apply Weapons.dat a-changes.csv b-changes.csv -o out.dat").status);
    EXPECT_EQ("row,weapon,column,from,to\n3,Gun D21,damage,10524,1000\n5,Gun F35,ammo,14609,7\n",
              diff_csv("Weapons.dat", "out.dat"));
    EXPECT_EQ(0, Run("merge Weapons.dat a.dat b.dat -o out.csv").status);
    // The merge's CSV output differs from the base exactly as the apply's .dat does, so both ways
    // make the same changes.
    EXPECT_EQ(diff_csv("Weapons.dat", "out.dat"), diff_csv("Weapons.dat", "out.csv"));
    EXPECT_EQ(0, Run("merge Weapons.dat a.dat c.dat -o out.dat --prefer later").status);
    // --prefer later takes c.dat's 1200 for the only conflict, and a.dat changes nothing else, so
    // the result equals c.dat byte for byte.
    EXPECT_EQ(ReadBytes(dir / "c.dat"), ReadBytes(dir / "out.dat"));
}

// git's contract: the merge into OURS, 0 clean, 1 conflicts, 2 trouble with
// OURS untouched.
TEST_F(WeaponsDatRun, MergeDriverWritesIntoOurs) {
    const std::string golden = Text(GOLDEN_CSV);
    // A failed ASSERT_EQ returns only from this lambda, so the test carries on after a failed
    // load.
    auto load = [&](const char* name, const std::string& csv) {
        WriteBytes(dir / "in.csv", Image(csv.begin(), csv.end()));
        ASSERT_EQ(0, Run(std::string("load in.csv -o ") + name).status);
    };
    // ours changes damage and theirs changes ammo; both.dat is the expected clean merge, and
    // conflicting.dat sets damage to 1200 as well as ammo to 7.
    load("ours.dat", Replaced(golden, ",10524,", ",1000,"));
    load("theirs.dat", Replaced(golden, ",14609,", ",7,"));
    load("both.dat", Replaced(Replaced(golden, ",10524,", ",1000,"), ",14609,", ",7,"));
    load("conflicting.dat", Replaced(Replaced(golden, ",10524,", ",1200,"), ",14609,", ",7,"));

    Result clean = Run("merge-driver Weapons.dat ours.dat theirs.dat");
    EXPECT_EQ(0, clean.status);
    EXPECT_EQ("", clean.out + clean.err);
    // The driver writes the merge into OURS, so ours.dat now equals both.dat.
    EXPECT_EQ(ReadBytes(dir / "both.dat"), ReadBytes(dir / "ours.dat"));

    // ours.dat is loaded again because the previous run overwrote it.
    load("ours.dat", Replaced(golden, ",10524,", ",1000,"));
    Result conflicted = Run("merge-driver Weapons.dat ours.dat conflicting.dat");
    EXPECT_EQ(1, conflicted.status);
    EXPECT_EQ("", conflicted.out);
    // On a conflict the driver keeps ours' 1000, takes theirs' ammo of 7, which doesn't conflict,
    // writes OURS and exits 1, so ours.dat again equals both.dat.
    EXPECT_EQ(
        "row 3 \"Gun D21\": damage: base has 10524, ours 1000, theirs 1200; took ours\n"
        "weapons-dat: 1 conflict, each left as in ours\n",
        conflicted.err);
    EXPECT_EQ(ReadBytes(dir / "both.dat"), ReadBytes(dir / "ours.dat"));

    // git's %P names the file in the work tree, as its own three names don't.
    load("ours.dat", Replaced(golden, ",10524,", ",1000,"));
    // The fourth argument is put in front of every message in place of the three file names the
    // driver is given.
    Result named = Run("merge-driver Weapons.dat ours.dat conflicting.dat data/Weapons.dat");
    EXPECT_EQ(1, named.status);
    EXPECT_EQ(
        "data/Weapons.dat: row 3 \"Gun D21\": damage: base has 10524, ours 1000, theirs 1200; took ours\n"
        "weapons-dat: data/Weapons.dat: 1 conflict, each left as in ours\n",
        named.err);
    EXPECT_EQ(ReadBytes(dir / "both.dat"), ReadBytes(dir / "ours.dat"));

    // BASE, THEIRS and OURS are each short.dat in turn: every run exits 2 and changes neither
    // ours.dat nor short.dat, which is saved too because in the third case it is OURS.
    for (const char* args :
         {"merge-driver short.dat ours.dat theirs.dat", "merge-driver Weapons.dat ours.dat short.dat",
          "merge-driver Weapons.dat short.dat theirs.dat"}) {
        SCOPED_TRACE(args);
        const Image ours = ReadBytes(dir / "ours.dat"), maybe_ours = ReadBytes(dir / "short.dat");
        EXPECT_EQ(2, Run(args).status);
        EXPECT_EQ(ours, ReadBytes(dir / "ours.dat"));
        EXPECT_EQ(maybe_ours, ReadBytes(dir / "short.dat"));
    }
    // With a path given, the bad input is named by its role in parentheses after the path, and a
    // last line says that OURS was left as it was.
    EXPECT_EQ(
        "weapons-dat: data/Weapons.dat (base): not a Weapons.dat: too short: 100 bytes, expected at least 1330\n"
        "weapons-dat: data/Weapons.dat: not merged, left as in ours\n",
        Run("merge-driver short.dat ours.dat theirs.dat data/Weapons.dat").err);
}

}  // namespace
