// The rules between options that each command's row declares, walked from
// the command table: each one refused as a usage error before anything is
// read or written, and code that asks for an option no row declares stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <map>
#include <string>

#include "cli.h"
#include "command.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// The operands each command is run with; those with -o name a file that
// doesn't exist, so that any write shows.
const std::map<std::string, std::string> kOperands = {
    {"dump", "Weapons.dat"},
    {"load", "weapons.csv -o out.dat"},
    {"diff", "Weapons.dat edited.csv"},
    {"apply", "Weapons.dat edited.csv -o out.dat"},
    {"edit", "Weapons.dat damage=1 -o out.dat"},
    {"show", "Weapons.dat"},
    {"merge", "Weapons.dat edited.csv -o out.dat"},
    {"check", "Weapons.dat"},
    {"merge-driver", "Weapons.dat weapons.csv edited.csv"},
};

// A value each option that takes one is given, as a run would take it.
const std::map<std::string, std::string> kValues = {
    {"--sep", "';'"},      {"--where", "'damage>0'"},       {"--columns", "damage"},         {"--ref", "v=Weapons.dat"},
    {"--prefer", "later"}, {"--take", "damage=edited.csv"}, {"--drop", "edited.csv:damage"}, {"--report", "report.csv"},
};

// Every file of `dir` with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = Text(entry.path());
    return files;
}

class OptionRules : public SampleFolder {
protected:
    void SetUp() override {
        SampleFolder::SetUp();
        const Result dumped = Run("dump Weapons.dat -o weapons.csv");
        ASSERT_EQ(0, dumped.status) << dumped.err;
        std::string edited = Text(dir / "weapons.csv");
        const std::size_t at = edited.find(",10524,");
        ASSERT_NE(std::string::npos, at);
        WriteText(dir / "edited.csv", edited.replace(at, 7, ",1000,"));
    }

    // The option as typed on the command line, with its value.
    std::string Typed(const Command& command, const char* name) {
        for (const Option& option : OptionsOf(command)) {
            if (std::string(option.name) != name) continue;
            if (!option.takes_value) return name;
            const auto value = kValues.find(name);
            if (value != kValues.end()) return std::string(name) + " " + value->second;
            ADD_FAILURE() << "no value for " << name << " of " << command.name;
            return name;
        }
        ADD_FAILURE() << command.name << "'s rule names " << name << ", which it doesn't declare";
        return name;
    }
};

TEST_F(OptionRules, EachDeclaredRuleIsAUsageErrorThatTouchesNothing) {
    int rules = 0;
    for (const Command* command : CommandTable()) {
        ASSERT_EQ(1u, kOperands.count(command->name)) << "no operands for " << command->name;
        const std::string run = std::string(command->name) + " " + kOperands.at(command->name);
        for (const OptionRule& rule : RulesOf(*command)) {
            const bool apart = rule.kind == OptionRule::Kind::kApart;
            // Both given where they don't go together; the one alone where it
            // needs the other.
            const std::string line =
                run + " " + Typed(*command, rule.option) + (apart ? " " + Typed(*command, rule.other) : "");
            SCOPED_TRACE(line);
            const auto before = Contents(dir);
            const Result result = Run(line);
            EXPECT_EQ(2, result.status);
            const std::string first = result.err.substr(0, result.err.find('\n'));
            // Standard output holds nothing, or where JSON is asked for the
            // usage error's document.
            const bool json = std::string(rule.option).rfind("--json", 0) == 0 ||
                              (apart && std::string(rule.other).rfind("--json", 0) == 0);
            EXPECT_EQ(
                json ? "{\n  \"schema_version\": 1,\n  \"error\": {\n    \"code\": \"usage\",\n    \"message\": \"" +
                           first.substr(std::strlen("weapons-dat: ")) + "\",\n    \"problems\": []\n  }\n}\n"
                     : "",
                result.out);
            EXPECT_EQ(0u, first.find("weapons-dat: ")) << result.err;
            EXPECT_NE(std::string::npos, first.find(rule.option)) << result.err;
            EXPECT_NE(std::string::npos, first.find(rule.other)) << result.err;
            if (rule.reason) EXPECT_EQ(std::string("weapons-dat: ") + rule.reason, first);
            EXPECT_NE(std::string::npos, result.err.find(std::string("\nMore: weapons-dat help ") + command->name))
                << result.err;
            EXPECT_EQ(before, Contents(dir));
            ++rules;
        }
    }
    // Each command with -o has --backup against --no-backup at least.
    EXPECT_GE(rules, 7);
}

// A fake command whose rules are one of each kind.
int RunNothing(const Args&) { return kExitOk; }
const Command kRuled = {
    "ruled",
    "ruled [--a] [--b] [--c]",
    "",
    "",
    0,
    0,
    OutputRule::kNone,
    {{"--a", false}, {"--b", false}, {"--c", false}},
    {Needs("--a", "--b"), Apart("--b", "--c"), Apart("--a", "--c", "--a is c's opposite: give one")},
    RunNothing,
};

TEST(OptionRulesOfARow, TheFirstBrokenRuleIsSaidInItsWords) {
    const struct {
        std::vector<const char*> given;
        std::string problem;
    } cases[] = {
        {{}, ""},
        {{"--b"}, ""},
        {{"--a", "--b"}, ""},
        {{"--a"}, "--a needs --b"},
        {{"--b", "--c"}, "--b and --c don't go together"},
        {{"--a", "--b", "--c"}, "--b and --c don't go together"},
        {{"--c"}, ""},
    };
    for (const auto& c : cases) {
        Args args;
        args.command = &kRuled;
        for (const char* name : c.given) args.options.emplace_back(name, "");
        EXPECT_EQ(c.problem, BrokenRule(args)) << c.given.size() << " given";
    }
}

TEST(OptionNames, OnlyThoseTheCommandDeclaresMayBeAskedFor) {
    Args dump;
    dump.command = &kDumpCommand;
    dump.options.emplace_back("--json", "");
    EXPECT_TRUE(HasOption(dump, "--json"));
    EXPECT_FALSE(HasOption(dump, "--backup"));  // the options cli.cpp adds to each with -o
    EXPECT_TRUE(Takes(dump, "--no-backup"));
    Args check;
    check.command = &kCheckCommand;
    EXPECT_FALSE(Takes(check, "--backup"));
    EXPECT_FALSE(Takes(check, "--jsno"));

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(HasOption(dump, "--jsno"), "--jsno .*dump doesn't declare it");
    EXPECT_DEATH(OptionValue(dump, "--where"), "--where .*dump doesn't declare it");
    EXPECT_DEATH(OptionValues(check, "--backup"), "--backup .*check doesn't declare it");
    EXPECT_DEATH(HasOption(Args(), "--json"), "--json .*no command");
}

}  // namespace
