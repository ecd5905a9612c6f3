// What weapons-dat's messages tell of a name typed wrong (the one meant),
// and how they show text from outside: names, paths, cells and option
// values never reach the terminal raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "weapons_dat_cli_fixture.h"

namespace fs = std::filesystem;

namespace {

const char kGridHint[] = "the grid's \"Dmg\" column is unkn0";

std::string Usage(const std::string& command, const std::string& usage) {
    return "usage: weapons-dat " + usage + "\nMore: weapons-dat help " + command + "\n";
}

const std::string kShowUsage =
    Usage("show", "show FILE [--where CONDITION] [--columns COL,...] [--csv|--json|--jsonl]");
const std::string kMergeUsage =
    Usage("merge",
          "merge BASE MOD... -o OUT [--prefer earlier|later] [--take COLUMN=MOD]... [--drop MOD:COLUMN]... [--report "
          "REPORT] [--json]");
const std::string kDumpUsage = Usage("dump", "dump FILE.dat [--json|--jsonl] [-o OUT.csv] [--sep \";\"|tab] [--excel]");
const std::string kCommandUsage = "usage: weapons-dat COMMAND ...\nMore: weapons-dat --help\n";

std::string Caret(std::size_t spaces) { return std::string(spaces, ' ') + "^\n"; }

// A run that is refused with exactly `err`, exit status 2, and writes
// nothing to standard output.
struct Refused {
    std::string args;
    std::string err;
};

class WeaponsDatMessages : public WeaponsDatRun {
protected:
    void ExpectRefused(const Refused& c) {
        SCOPED_TRACE("weapons-dat " + c.args);
        const Result result = Run(c.args);
        EXPECT_EQ(2, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(c.err, result.err);
    }
};

// The editor's grid caption typed where a column is named is told the
// column under it, in one short line, wherever a column is named: an
// option, a CSV's header, a change set's column cell, JSON's key, a formula.
TEST_F(WeaponsDatMessages, EachPlaceAColumnIsNamedTellsTheGridCaption) {
    const std::string dump = Text(dir / "weapons.csv");
    WriteText(dir / "renamed.csv", Replaced(dump, "unkn0", "Dmg"));
    WriteText(dir / "sheet.csv", "row,Dmg\n3,5\n");
    WriteText(dir / "changes.csv", "row,weapon,column,from,to\n3,Gun D21,Dmg,0,5\n");
    Run("dump Weapons.dat --json -o weapons.json");
    std::string json = Text(dir / "weapons.json");
    for (std::size_t at = 0; (at = json.find("\"unkn0\"", at)) != std::string::npos;) json.replace(at, 7, "\"Dmg\"");
    WriteText(dir / "renamed.json", json);
    const std::string hint = std::string("; ") + kGridHint;
    const Refused cases[] = {
        {"show Weapons.dat --columns damage,Dmg",
         "weapons-dat: --columns: no column named \"Dmg\"" + hint + "\n" + kShowUsage},
        {"merge Weapons.dat edited.csv --take Dmg=edited.csv -o m.dat",
         "weapons-dat: --take Dmg=edited.csv: no column named Dmg" + hint + "\n" + kMergeUsage},
        {"merge Weapons.dat edited.csv --drop edited.csv:Dmg -o m.dat",
         "weapons-dat: --drop edited.csv:Dmg: no column named Dmg" + hint + "\n" + kMergeUsage},
        {"apply Weapons.dat sheet.csv -o m.dat",
         "sheet.csv:1: column #2 \"Dmg\" is not one of the weapon table's: ignored" + hint +
             "\nsheet.csv:1: no column to set: the header line names none of the weapon table's columns but row\n"},
        {"apply Weapons.dat changes.csv -o m.dat",
         "changes.csv:2: row 3: column column: no such column: \"Dmg\"" + hint + "\n"},
        {"load renamed.csv -o m.dat", "renamed.csv:1: column #5 \"Dmg\" is not one of the weapon table's: ignored" +
                                          hint + "\nrenamed.csv:1: the column unkn0 is missing\n"},
        {"edit Weapons.dat Dmg=1",
         "weapons-dat: edit: \"Dmg=1\": no column named Dmg at character 1" + hint + "\n" + Caret(20)},
        {"show Weapons.dat --where \"Dmg > 0\"",
         "weapons-dat: show: \"Dmg > 0\": no column named Dmg at character 1" + hint + "\n" + Caret(20)},
        {"show Weapons.dat --ref v=weapons.csv --where \"v.dmg > 0\"",
         "weapons-dat: show: \"v.dmg > 0\": no column named dmg at character 3; the grid's \"Dmg\" column is "
         "unkn0\n" +
             Caret(22)},
    };
    for (const Refused& c : cases) ExpectRefused(c);
    // A JSON table: the key's note, then each weapon's missing unkn0.
    const Result json_run = Run("load renamed.json -o m.dat");
    EXPECT_EQ(2, json_run.status);
    EXPECT_EQ(0u, json_run.err.find("renamed.json: the key \"Dmg\" is not one of the weapon table's columns: "
                                    "ignored" +
                                    hint + "\nrenamed.json: weapon 0: unkn0: missing\n"))
        << json_run.err;
    EXPECT_FALSE(fs::exists(dir / "m.dat"));
}

// A command, an option, a MOD or a column a slip of a key or two away from
// one is told the one meant.
TEST_F(WeaponsDatMessages, ANameTypedWrongIsToldTheOneMeant) {
    const Refused cases[] = {
        {"dum Weapons.dat", "weapons-dat: no such command: dum; did you mean dump?\n" + kCommandUsage},
        {"help merge-drvier",
         "weapons-dat: no such command: merge-drvier; did you mean merge-driver?\n" + kCommandUsage},
        {"dump --jsn Weapons.dat", "weapons-dat: unknown option --jsn; did you mean --json?\n" + kDumpUsage},
        {"dump --sepp=tab Weapons.dat", "weapons-dat: unknown option --sepp=tab; did you mean --sep?\n" + kDumpUsage},
        {"merge Weapons.dat edited.csv --prefr later -o m.dat",
         "weapons-dat: unknown option --prefr; did you mean --prefer?\n" + kMergeUsage},
        {"merge Weapons.dat edited.csv --take damage=edited.cvs -o m.dat",
         "weapons-dat: --take damage=edited.cvs: edited.cvs is not one of the MODs; did you mean edited.csv?\n" +
             kMergeUsage},
        {"merge Weapons.dat edited.csv --take dammage=edited.csv -o m.dat",
         "weapons-dat: --take dammage=edited.csv: no column named dammage; did you mean damage?\n" + kMergeUsage},
        {"show Weapons.dat --columns amno",
         "weapons-dat: --columns: no column named \"amno\"; did you mean ammo?\n" + kShowUsage},
    };
    for (const Refused& c : cases) ExpectRefused(c);
}

// &&, ||, ! and <> of other languages are told this one's words, wherever
// a formula is.
TEST_F(WeaponsDatMessages, OtherLanguagesOperatorsAreToldThisOnes) {
    const std::string hint = "; write and, or, not, !=\n";
    const Refused cases[] = {
        {"show Weapons.dat --where \"damage > 1 && ammo > 1\"",
         "weapons-dat: show: \"damage > 1 && ammo > 1\": expected an operator or the end at character 12" + hint +
             Caret(31)},
        {"edit Weapons.dat damage=1 --where \"!(ammo > 1)\"",
         "weapons-dat: edit: \"!(ammo > 1)\": expected a number, a column or \"(\" at character 1" + hint + Caret(20)},
        {"edit Weapons.dat damage=1 --where \"ammo <> 1\"",
         "weapons-dat: edit: \"ammo <> 1\": \"<>\" is not an operator at character 6" + hint + Caret(25)},
    };
    for (const Refused& c : cases) ExpectRefused(c);
}

// Text from outside in a message (a file's name, merge-driver's PATH, a
// CSV's header cell, an option's value, a command typed) shows its control
// characters escaped, as diff shows a name's: never the raw ESC or BEL
// that would clear the screen or retitle the window.
TEST_F(WeaponsDatMessages, OutsideTextInMessagesIsEscaped) {
    // A column of its own, x and BEL, whose cell on line 3 is bad.
    std::string cells = Text(dir / "weapons.csv");
    for (std::size_t at = 0, line = 1; (at = cells.find('\n', at)) != std::string::npos; ++line)
        at = cells.insert(at, line == 1 ? ",x\a" : line == 3 ? ",a\"b" : ",v").find('\n', at) + 1;
    WriteText(dir / "cells.csv", cells);
    fs::copy_file(dir / "Weapons.dat", dir / "k\x1b[2J.dat");
    WriteText(dir / "t\x1b.csv", "row,weapon,column,from,to\n3,Gun D21,dmg,0,5\n");
    const Refused cases[] = {
        {"dump 'x\x1b]0;title\a.dat'", "weapons-dat: cannot read x\\x1B]0;title\\x07.dat: No such file or directory\n"},
        {"apply Weapons.dat 't\x1b.csv' -o m.dat",
         "t\\x1B.csv:2: row 3: column column: no such column: \"dmg\"; the grid's \"Dmg\" column is unkn0\n"},
        {"load cells.csv -o m.dat",
         "cells.csv:1: column #28 \"x\\x07\" is not one of the weapon table's: ignored\n"
         "cells.csv:3: row 1: column \"x\\x07\": a quote inside a field that isn't quoted\n"},
        {"merge-driver Weapons.dat 'k\x1b[2J.dat' missing.dat 'W\x1b]0;x\a.dat'",
         "weapons-dat: cannot read missing.dat: No such file or directory\n"
         "weapons-dat: W\\x1B]0;x\\x07.dat: not merged, left as in ours\n"},
        {"merge Weapons.dat edited.csv --take 'dam\tage=edited.csv' -o m.dat",
         "weapons-dat: --take dam\\x09age=edited.csv: no column named \"dam\\x09age\"; did you mean damage?\n" +
             kMergeUsage},
        {"'du\x1bmp' Weapons.dat", "weapons-dat: no such command: \"du\\x1Bmp\"; did you mean dump?\n" + kCommandUsage},
        {"dump '--j\x1bson' Weapons.dat",
         "weapons-dat: unknown option \"--j\\x1Bson\"; did you mean --json?\n" + kDumpUsage},
    };
    for (const Refused& c : cases) ExpectRefused(c);
}

}  // namespace
