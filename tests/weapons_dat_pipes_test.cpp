// The built weapons-dat in bash pipelines: a CSV or a Weapons.dat on
// standard input, through <(...) and through a FIFO its writer opens late,
// for each command that reads a table, each told by its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

class WeaponsDatPipes : public ::testing::Test {
protected:
    void SetUp() override {
        root = ScratchDir();
        dir = root / "pipes dir";
        fs::create_directory(dir);
        WriteBytes(dir / "Weapons.dat", SampleImage());
        const std::string golden = Text(GOLDEN_CSV);
        const std::string edited = golden.substr(0, golden.find(",10524,")) + ",1000," +
                                   golden.substr(golden.find(",10524,") + std::string(",10524,").size());
        WriteText(dir / "edited.csv", edited);
        ASSERT_EQ(0, Run("wd load edited.csv -o edited.dat").status);
        ASSERT_EQ(1, Run("wd diff --csv Weapons.dat edited.dat >changes.csv").status);
    }
    void TearDown() override { fs::remove_all(root); }

    // `script` run by bash in `dir`, with wd as the program.
    Result Run(const std::string& script) {
        WriteText(root / "script.sh",
                  "cd \"$1\" || exit 99\nexe=$2\nshift 2\nwd() { \"$exe\" \"$@\"; }\n" + script + "\n");
        return RunShell("bash '" + (root / "script.sh").string() + "' '" + dir.string() + "' '" WEAPONS_DAT_EXE "'",
                        root);
    }

    fs::path root, dir;
};

const char kDiffLine[] = "row 3 \"Gun D21\": damage 10524 -> 1000\n";

// Every command that reads a table takes it on - and by <(...), as a CSV or
// a Weapons.dat, and gives what it gives for the named files.
TEST_F(WeaponsDatPipes, EachCommandReadsEitherFormFromAPipe) {
    const struct {
        std::string script;
        int status;
        std::string out;
    } cases[] = {
        {"wd dump edited.dat | wd diff Weapons.dat -", 1, kDiffLine},
        {"wd diff - edited.dat <Weapons.dat", 1, kDiffLine},
        {"wd diff Weapons.dat <(wd dump edited.dat)", 1, kDiffLine},
        {"wd diff <(cat Weapons.dat) <(cat edited.csv)", 1, kDiffLine},
        {"wd diff --csv <(wd dump Weapons.dat) edited.dat | cmp - changes.csv", 0, ""},
        {"wd dump Weapons.dat | wd apply - changes.csv -o out.dat && cmp out.dat edited.dat", 0, ""},
        {"wd apply <(cat Weapons.dat) <(cat changes.csv) -o out.dat && cmp out.dat edited.dat", 0, ""},
        {"wd apply Weapons.dat - -o out.dat <changes.csv && cmp out.dat edited.dat", 0, ""},
        {"wd dump edited.dat | wd merge Weapons.dat - <(cat Weapons.dat) -o out.dat && cmp out.dat edited.dat", 0, ""},
        {"wd merge <(wd dump Weapons.dat) edited.csv Weapons.dat -o out.dat && cmp out.dat edited.dat", 0, ""},
        {"wd dump Weapons.dat | wd edit - 'damage=1000' --where 'row == 3' -o out.dat && cmp out.dat edited.dat", 0,
         ""},
        {"wd edit <(cat Weapons.dat) 'damage=1000' --where 'row == 3'", 0, kDiffLine},
        {"wd edit <(wd dump Weapons.dat) 'damage=1000' --where 'row == 3' --csv | cmp - changes.csv", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(dir / "out.dat");
        const Result result = Run(c.script);
        EXPECT_EQ(c.status, result.status) << result.err;
        EXPECT_EQ(c.out, result.out);
    }
}

// A FIFO is read once its writer comes, however late: opened without
// waiting, it would read as empty. dump and check, which read a Weapons.dat
// alone, take one too.
TEST_F(WeaponsDatPipes, AFifoIsReadWhenItsWriterComes) {
    const struct {
        std::string script;
        int status;
        std::string out;
    } cases[] = {
        {"(sleep 0.3; cat edited.csv >fifo) & wd diff Weapons.dat fifo", 1, kDiffLine},
        {"(sleep 0.3; cat edited.dat >fifo) & wd diff fifo Weapons.dat", 1,
         "row 3 \"Gun D21\": damage 1000 -> 10524\n"},
        {"(sleep 0.3; cat Weapons.dat >fifo) & wd dump fifo | cmp - '" GOLDEN_CSV "'", 0, ""},
        {"(sleep 0.3; cat Weapons.dat >fifo) & wd check fifo", 0, "valid\n"},
        // Read once, not waited on again for a writer that never comes.
        {"(sleep 0.3; cat Weapons.dat >fifo) & wd diff fifo fifo", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The FIFO made before the script starts: "mkfifo fifo && (...) &"
        // would put mkfifo in the background too, and the reader could come
        // first, leaving the writer waiting for ever.
        const Result result = Run("mkfifo fifo || exit 99; " + c.script + "; status=$?; wait; rm fifo; exit $status");
        EXPECT_EQ(c.status, result.status) << result.err;
        EXPECT_EQ(c.out, result.out);
        if (c.status == 2)
            EXPECT_EQ("weapons-dat: cannot read fifo: a pipe this run read already as fifo, whose bytes come once\n",
                      result.err);
    }
}

// What a pipe can't give: past the bound of standard input, and bytes that
// begin as a Weapons.dat and stop short, which are judged as one.
TEST_F(WeaponsDatPipes, WhatAPipeCantGive) {
    const struct {
        std::string script;
        std::string err;  // after "weapons-dat: " and the name bash gives the pipe
    } cases[] = {
        {"wd diff Weapons.dat <(head -c 1048577 edited.csv; yes 0 | head -c 1048577)",
         ": more than 1048576 bytes, more than a Weapons.dat or a CSV of it needs (give a bigger file by its name)\n"},
        {"wd diff Weapons.dat <(head -c 100 Weapons.dat)",
         ": not a Weapons.dat: too short: 100 bytes, expected at least 1330\n"},
        {"wd apply Weapons.dat <(yes 0 | head -c 1048577) -o out.dat",
         ": more than 1048576 bytes, more than a Weapons.dat or a CSV of it needs (give a bigger file by its name)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Result result = Run(c.script);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ(0u, result.err.find("weapons-dat: ")) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("/dev/fd/")) << result.err;
        EXPECT_EQ(c.err, result.err.substr(result.err.find_first_of(":", 13))) << result.err;
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
    }
}

// A run that writes over its input holds it from before its first read:
// a merge into Weapons.dat, stopped mid-read by a FIFO whose writer comes
// late, keeps an edit of Weapons.dat waiting until it is done, so the edit
// lands on the merge instead of being lost under it. A dry run takes no
// lock and isn't held back. This waits for the door's lock (LockForUpdate).
TEST_F(WeaponsDatPipes, ARunThatWritesItsInputHoldsItFromBeforeItReads) {
    const Result result =
        Run("mkfifo fifo || exit 99\n"
            "wd merge Weapons.dat fifo -o Weapons.dat & merge=$!\n"
            // Its lock, TARGET.lock, is made before it opens the FIFO.
            "for i in $(seq 100); do [ -e Weapons.dat.lock ] && break; sleep 0.1; done\n"
            "wd edit Weapons.dat 'ammo=7' --where 'row == 5' -o Weapons.dat --dry-run >dry.out 2>&1 || exit 11\n"
            "kill -0 $merge || exit 12\n"
            "wd edit Weapons.dat 'ammo=7' --where 'row == 5' -o Weapons.dat 2>edit.err & edit=$!\n"
            "sleep 0.5\n"
            "kill -0 $edit; waited=$?\n"
            "timeout 30 sh -c 'cat edited.dat >fifo'\n"
            "wait $merge || exit 13\n"
            "wait $edit || exit 14\n"
            "[ $waited = 0 ] || exit 15\n"
            "wd diff edited.dat Weapons.dat");
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_EQ("row 5 \"Gun F35\": ammo 14609 -> 7\n", result.out);
}

// A pipe given by name as an output, >(...) or /dev/fd/N, is written into as
// a FIFO is: bash's name for it is a link to a pipe that names no file.
TEST_F(WeaponsDatPipes, APipeByNameIsWrittenInto) {
    const char* const scripts[] = {
        "wd dump Weapons.dat -o >(cat >p.csv); wait $!; cmp p.csv '" GOLDEN_CSV "'",
        "wd load edited.csv -o /dev/fd/3 3>&1 | cmp - edited.dat",
        "wd diff --csv Weapons.dat edited.dat >x.csv; wd apply Weapons.dat x.csv -o /dev/fd/4 4>&1 | cmp - edited.dat",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const Result result = Run(script);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("", result.err);
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
    }
}

}  // namespace
