// Runs of the built weapons-dat where the user decides what a conflict
// couldn't: merge taking one column from one mod or leaving a mod's column
// out, and apply setting a change over a value it wasn't made on.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// On the sample, row 3's damage is 10524 and row 5's ammo 14609. Each mod is
// made by a patch sheet: balance.dat sets damage 1000 and ammo 7, the heavy
// mod damage 1200 and ammo 8 (both conflict with balance's), snipers.dat
// row 1's damage 50, which nothing else changes.
constexpr char kHeavy[] = "тяжёлый мод.dat";

class WeaponsDatChoices : public SampleFolder {
protected:
    void SetUp() override {
        SampleFolder::SetUp();
        Mod("balance.dat", "row,damage,ammo\n3,1000,\n5,,7\n");
        Mod(kHeavy, "row,damage,ammo\n3,1200,\n5,,8\n");
        Mod("snipers.dat", "row,damage\n1,50\n");
    }

    void Mod(const std::string& name, const std::string& sheet) {
        WriteText(dir / "sheet.csv", sheet);
        ASSERT_EQ(0, Run("apply Weapons.dat sheet.csv -o '" + name + "'").status);
        fs::remove(dir / "sheet.csv");
    }

    // What `file` changes against the sample, as diff lists it.
    std::string Changed(const std::string& file) { return Run("diff Weapons.dat '" + file + "'").out; }
};

const std::string kDamageConflict =
    "row 3 \"Gun D21\": damage: Weapons.dat has 10524, balance.dat 1000, " + std::string(kHeavy) + " 1200";
const std::string kAmmoConflict =
    "row 5 \"Gun F35\": ammo: Weapons.dat has 14609, balance.dat 7, " + std::string(kHeavy) + " 8";
const std::string kMods = std::string("balance.dat '") + kHeavy + "' snipers.dat";

// --take decides its column's conflicts and no other: the one left stops
// the merge as without it, and the report says which value the choice took.
TEST_F(WeaponsDatChoices, TakeDecidesOnlyTheConflictsOfItsColumn) {
    const std::string heavy(kHeavy);
    const struct {
        std::string options;
        int status;
        std::string err;
        std::string changed;  // out.dat against the sample; empty: not written
    } cases[] = {
        {"--take damage=balance.dat", 1,
         kDamageConflict + "; took balance.dat (--take)\n" + kAmmoConflict +
             "\nweapons-dat: 1 conflict, nothing written\n",
         ""},
        {"--take damage='" + heavy + "' --take ammo=balance.dat", 0,
         kDamageConflict + "; took " + heavy + " (--take)\n" + kAmmoConflict + "; took balance.dat (--take)\n",
         "row 1 \"Gun B7\": damage 5462 -> 50\nrow 3 \"Gun D21\": damage 10524 -> 1200\n"
         "row 5 \"Gun F35\": ammo 14609 -> 7\n"},
        // The column's name in any case, the mod by another name of its file.
        {"--take DAMAGE='./" + heavy + "' --prefer earlier", 0,
         kDamageConflict + "; took " + heavy + " (--take)\n" + kAmmoConflict + "; took balance.dat\n",
         "row 1 \"Gun B7\": damage 5462 -> 50\nrow 3 \"Gun D21\": damage 10524 -> 1200\n"
         "row 5 \"Gun F35\": ammo 14609 -> 7\n"},
        // A mod that didn't change the conflicting field decides nothing there.
        {"--take damage=snipers.dat --take ammo=balance.dat", 1,
         kDamageConflict + "\n" + kAmmoConflict +
             "; took balance.dat (--take)\nweapons-dat: 1 conflict, nothing written\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove(dir / "out.dat");
        const Result r = Run("merge Weapons.dat " + kMods + " -o out.dat " + c.options);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(!c.changed.empty(), fs::exists(dir / "out.dat"));
        if (fs::exists(dir / "out.dat")) EXPECT_EQ(c.changed, Changed("out.dat"));
    }

    // The report names the choice, and base where a conflict is left, as
    // the CSV and the JSON.
    EXPECT_EQ(
        1, Run("merge Weapons.dat " + kMods + " -o out.dat --take damage='" + heavy + "' --report report.csv").status);
    EXPECT_EQ("row,weapon,column,base,balance.dat," + heavy +
                  ",snipers.dat,result,from,by\n"
                  "1,Gun B7,damage,5462,,,50,50,snipers.dat,only\n"
                  "3,Gun D21,damage,10524,1000,1200,,1200," +
                  heavy +
                  ",take\n"
                  "5,Gun F35,ammo,14609,7,8,,14609,base,\n",
              Text(dir / "report.csv"));
    const Result json = Run("merge Weapons.dat " + kMods + " -o out.dat --take damage='" + heavy +
                            "' --prefer later --json --report report.json");
    EXPECT_EQ(0, json.status);
    EXPECT_NE(std::string::npos, json.out.find("\"took\": \"" + heavy + "\"")) << json.out;
    EXPECT_NE(std::string::npos, json.out.find("\"took\": \"" + heavy + "\",\n      \"by\": \"take\"")) << json.out;
}

// The name is taken as merge takes it, by its text (name) and its tail
// (name_bytes), each a column of its own.
TEST_F(WeaponsDatChoices, TakeDecidesTheNamesTextAndTailApart) {
    Mod("laser.dat", "row,name\n1,Laser\n");
    Mod("sniper.dat", "row,name\n1,Sniper\n");
    const std::string conflict =
        "row 1 \"Gun B7\": name: Weapons.dat has \"Gun B7\", laser.dat \"Laser\", sniper.dat \"Sniper\"";
    const Result text = Run("merge Weapons.dat laser.dat sniper.dat -o out.dat --take name=sniper.dat");
    EXPECT_EQ(0, text.status);
    EXPECT_EQ(conflict + "; took sniper.dat (--take)\n", text.err);
    EXPECT_EQ(ReadBytes(dir / "sniper.dat"), ReadBytes(dir / "out.dat"));
    fs::remove(dir / "out.dat");
    const Result tail = Run("merge Weapons.dat laser.dat sniper.dat -o out.dat --take name_bytes=sniper.dat");
    EXPECT_EQ(1, tail.status);
    EXPECT_EQ(conflict + "\nweapons-dat: 1 conflict, nothing written\n", tail.err);
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

// A dropped change is no change: it conflicts with nothing, and where no
// other mod changed the field the base's value stays, from base.
TEST_F(WeaponsDatChoices, DropLeavesAModsChangesToAColumnOut) {
    const Result both = Run("merge Weapons.dat " + kMods + " -o out.dat --drop 'balance.dat:ammo' --drop " + "'" +
                            kHeavy + ":damage' --report report.csv");
    EXPECT_EQ(0, both.status);
    EXPECT_EQ("", both.err);
    EXPECT_EQ(
        "row 1 \"Gun B7\": damage 5462 -> 50\nrow 3 \"Gun D21\": damage 10524 -> 1000\n"
        "row 5 \"Gun F35\": ammo 14609 -> 8\n",
        Changed("out.dat"));
    EXPECT_EQ("row,weapon,column,base,balance.dat," + std::string(kHeavy) +
                  ",snipers.dat,result,from,by\n"
                  "1,Gun B7,damage,5462,,,50,50,snipers.dat,only\n"
                  "3,Gun D21,damage,10524,1000,1200,,1000,balance.dat,drop\n"
                  "5,Gun F35,ammo,14609,7,8,,8," +
                  kHeavy + ",drop\n",
              Text(dir / "report.csv"));

    const Result alone = Run("merge Weapons.dat balance.dat -o out.dat --drop balance.dat:damage --report -");
    EXPECT_EQ(0, alone.status);
    EXPECT_EQ(
        "row,weapon,column,base,balance.dat,result,from,by\n"
        "3,Gun D21,damage,10524,1000,10524,base,drop\n"
        "5,Gun F35,ammo,14609,7,7,balance.dat,only\n",
        alone.out);
    EXPECT_EQ("row 5 \"Gun F35\": ammo 14609 -> 7\n", Changed("out.dat"));

    // A dropped change that another mod made alike comes from that mod.
    Mod("balance copy.dat", "row,damage,ammo\n3,1000,\n5,,7\n");
    EXPECT_EQ(
        "row,weapon,column,base,balance.dat,balance copy.dat,result,from,by\n"
        "3,Gun D21,damage,10524,1000,1000,1000,balance copy.dat,drop\n"
        "5,Gun F35,ammo,14609,7,7,7,\"balance.dat;balance copy.dat\",only\n",
        Run("merge Weapons.dat balance.dat 'balance copy.dat' -o out.dat --drop balance.dat:damage --report -").out);

    // Dropping one column leaves the other's conflict standing.
    fs::remove(dir / "out.dat");
    const Result left = Run("merge Weapons.dat " + kMods + " -o out.dat --drop balance.dat:damage");
    EXPECT_EQ(1, left.status);
    EXPECT_EQ(kAmmoConflict + "\nweapons-dat: 1 conflict, nothing written\n", left.err);
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

// Each choice that can't be meant is a usage error naming it, before any
// file is read or written.
TEST_F(WeaponsDatChoices, ChoicesThatCantBeMeantAreUsageErrors) {
    const std::string heavy(kHeavy);
    const struct {
        std::string options;
        std::string problem;
    } cases[] = {
        {"--take dmg=balance.dat", "--take dmg=balance.dat: no column named dmg; the grid's \"Dmg\" column is unkn0"},
        {"--drop balance.dat:weapon", "--drop balance.dat:weapon: no column named weapon"},
        {"--take row=balance.dat", "--take row=balance.dat: row is the weapon's place, not a field of it"},
        {"--take damage=other.dat", "--take damage=other.dat: other.dat is not one of the MODs"},
        {"--take damage=Weapons.dat", "--take damage=Weapons.dat: Weapons.dat is not one of the MODs"},
        {"--drop 'C:\\mods\\balance.dat:damage'",
         "--drop C:\\mods\\balance.dat:damage: C:\\mods\\balance.dat is not one of the MODs"},
        {"--take damage", "--take takes COLUMN=MOD, got \"damage\""},
        {"--drop balance.dat", "--drop takes MOD:COLUMN, got \"balance.dat\""},
        {"--take", "--take needs a value"},
        {"--take damage=balance.dat --take damage='" + heavy + "'",
         "--take damage=balance.dat and --take damage=" + heavy + " take damage from two mods"},
        {"--take damage=balance.dat --take damage=balance.dat", "--take damage=balance.dat given twice"},
        {"--drop balance.dat:ammo --drop=./balance.dat:Ammo",
         "--drop balance.dat:ammo given twice, also as --drop ./balance.dat:Ammo"},
        {"--take damage=balance.dat --drop balance.dat:damage",
         "--take damage=balance.dat and --drop balance.dat:damage don't go together"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = Run("merge Weapons.dat " + kMods + " -o out.dat --report report.csv " + c.options);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(0u, r.err.find("weapons-dat: " + c.problem + "\nusage: weapons-dat merge ")) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
        EXPECT_FALSE(fs::exists(dir / "report.csv"));
    }
    const Result none = Run("merge --take damage=balance.dat --drop balance.dat:ammo");
    EXPECT_EQ(2, none.status);
    EXPECT_EQ(0u, none.err.find("weapons-dat: expected at least 2 file names, got 0\n")) << none.err;
}

// The output aimed at each input: a MOD is never written over, BASE is
// changed in place as without a choice.
TEST_F(WeaponsDatChoices, OutputOntoAnInputWithAChoice) {
    const Image heavy = ReadBytes(dir / kHeavy);
    const Result onto_mod =
        Run("merge Weapons.dat " + kMods + " -o '" + kHeavy + "' --take damage=balance.dat --take ammo=balance.dat");
    EXPECT_EQ(2, onto_mod.status);
    EXPECT_EQ(heavy, ReadBytes(dir / kHeavy));
    EXPECT_EQ(
        0,
        Run("merge Weapons.dat " + kMods + " -o Weapons.dat --take damage=balance.dat --take ammo=balance.dat").status);
    EXPECT_EQ("row 1 \"Gun B7\": damage 50 -> 5462\n", Run("diff Weapons.dat balance.dat").out);
}

// --force sets a change over whatever the field has and lists each such
// field; wants that differ, and a change set on another weapon, still stop
// it as without --force.
TEST_F(WeaponsDatChoices, ApplyForceSetsOverOtherValuesAndListsEach) {
    const std::string heavy(kHeavy);
    auto change_set = [&](const char* name, const std::string& lines) {
        WriteText(dir / name, "row,weapon,column,from,to\n" + lines);
    };
    change_set("buff.csv", "3,Gun D21,damage,10524,1000\n");
    change_set("buff again.csv", "3,Gun D21,damage,9999,1000\n");
    change_set("nerf.csv", "3,Gun D21,damage,10524,900\n");
    change_set("fits.csv", "5,Gun F35,ammo,8,9\n");
    change_set("rename.csv", "3,Gun D21,name,Gun X,Laser\n");
    change_set("elsewhere.csv", "3,Laser,damage,10524,1000\n");
    const std::string damage_forced = "row 3 \"Gun D21\": damage was 1200, not 10524; set to 1000\n";
    const struct {
        std::string args;
        int status;
        std::string err;
        std::string changed;  // out.dat against the heavy mod; empty: not written
    } cases[] = {
        {"buff.csv", 1,
         "row 3 \"Gun D21\": damage: " + heavy +
             " has 1200, buff.csv 10524 -> 1000\nweapons-dat: 1 conflict, nothing written\n",
         ""},
        {"buff.csv --force", 0, damage_forced, "row 3 \"Gun D21\": damage 1200 -> 1000\n"},
        {"--force fits.csv rename.csv buff.csv", 0,
         "row 3 \"Gun D21\": name was \"Gun D21\", not \"Gun X\"; set to \"Laser\"\n" + damage_forced,
         "row 3 \"Gun D21\": name \"Gun D21\" -> \"Laser\"\nrow 3 \"Gun D21\": damage 1200 -> 1000\n"
         "row 5 \"Gun F35\": ammo 8 -> 9\n"},
        {"buff.csv 'buff again.csv' --force", 0, "row 3 \"Gun D21\": damage was 1200, not 10524 or 9999; set to 1000\n",
         "row 3 \"Gun D21\": damage 1200 -> 1000\n"},
        {"buff.csv nerf.csv fits.csv --force", 1,
         "row 3 \"Gun D21\": damage: " + heavy +
             " has 1200, buff.csv 10524 -> 1000, nerf.csv 10524 -> 900\nweapons-dat: 1 conflict, nothing written\n",
         ""},
        {"elsewhere.csv --force", 1,
         "row 3: the change set elsewhere.csv is for \"Laser\", " + heavy +
             " has \"Gun D21\"\nweapons-dat: 1 conflict, nothing written\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(dir / "out.dat");
        const Result r = Run("apply '" + heavy + "' " + c.args + " -o out.dat");
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.err, r.err);
        EXPECT_EQ(!c.changed.empty(), fs::exists(dir / "out.dat"));
        if (fs::exists(dir / "out.dat")) EXPECT_EQ(c.changed, Run("diff '" + heavy + "' out.dat").out);
    }

    // For scripts, a forced field is taken by its change set.
    const Result json = Run("apply '" + heavy + "' buff.csv -o out.dat --force --json");
    EXPECT_EQ(0, json.status);
    EXPECT_EQ(damage_forced, json.err);
    for (const char* key : {"\"written\": true", "\"took\": \"buff.csv\""})
        EXPECT_NE(std::string::npos, json.out.find(key)) << json.out;

    // Aimed at its change set it writes nothing; FILE it changes in place.
    const std::string buff = Text(dir / "buff.csv");
    EXPECT_EQ(2, Run("apply '" + heavy + "' buff.csv -o buff.csv --force").status);
    EXPECT_EQ(buff, Text(dir / "buff.csv"));
    EXPECT_EQ(0, Run("apply '" + heavy + "' buff.csv -o '" + heavy + "' --force").status);
    EXPECT_EQ("row 3 \"Gun D21\": damage 10524 -> 1000\nrow 5 \"Gun F35\": ammo 14609 -> 8\n", Changed(heavy));
    const Result none = Run("apply --force");
    EXPECT_EQ(2, none.status);
    EXPECT_EQ(0u, none.err.find("weapons-dat: expected at least 2 file names, got 0\n")) << none.err;
}

}  // namespace
