/*
 * Builds the parameterized stop-test scenarios and their fixture folder, and recognizes the names
 * a write may leave beside a target. WritingScenarios expands each writing command into variants,
 * and TestName turns each variant's name into a gtest identifier. MakeFixture fills a folder every
 * variant runs in, and TestScratch gives each test its own temporary folder. The name checks split
 * forms such as TARGET.PID-N.tmp, TARGET.PID.old and TARGET.~N~ so that tests can sort a folder's
 * leftovers.
 */
#include "door_scenarios.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Bytes(const Image& image) { return std::string(image.begin(), image.end()); }

std::string GoldenCsv() {
    std::ifstream in(GOLDEN_CSV, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool AllDigits(const std::string& text) {
    // An empty part is refused, so a name such as "W.dat..tmp", with no process number, doesn't
    // match.
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

std::vector<Scenario> WritingScenarios() {
    const std::vector<Scenario> commands = {
        {"load", {"load", "mod.csv", "-o", "W.dat"}, {"W.dat"}},
        {"edit in place", {"edit", "W.dat", "ammo+=1", "-o", "W.dat"}, {"W.dat"}},
        {"apply in place", {"apply", "W.dat", "changes.csv", "-o", "W.dat"}, {"W.dat"}},
        {"merge with --report", {"merge", "W.dat", "mod.csv", "-o", "W.dat", "--report", "R.csv"}, {"W.dat", "R.csv"}},
        {"dump -o", {"dump", "W.dat", "-o", "D.csv"}, {"D.csv"}},
        {"merge-driver", {"merge-driver", "B.dat", "W.dat", "T.dat", "Weapons.dat"}, {"W.dat"}},
    };
    std::vector<Scenario> all;
    for (const Scenario& command : commands) {
        all.push_back(command);
        // merge-driver takes no -o, so it gets no --backup variant. For the other commands, `with`
        // keeps --backup into the earlier-backup variant, so 6 commands give 5*3+2 = 17 scenarios.
        const bool takes_output = command.args[0] != "merge-driver";
        Scenario with = command;
        if (takes_output) {
            with.name += " --backup";
            with.args.push_back("--backup");
            with.backup = true;
            all.push_back(with);
        }
        with.name += ", an earlier backup there";
        with.earlier = true;
        all.push_back(with);
    }
    return all;
}

// Each run of other characters becomes one '_', and leading and trailing ones are dropped: "merge
// with --report" gives "merge_with_report".
std::string TestName(const Scenario& scenario) {
    std::string name;
    for (const char c : scenario.name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

void MakeFixture(const fs::path& dir, const Scenario& scenario) {
    fs::create_directories(dir);
    const Image sample = SampleImage();
    Image theirs = sample;
    // Little-endian, the low byte 0xE8 goes first and the high byte 0x03 after it.
    theirs[dat::StatAt(3, 3)] = 1000 & 0xFF;  // row 3's damage 1000
    theirs[dat::StatAt(3, 3) + 1] = 1000 >> 8;
    Put(dir / "W.dat", Bytes(sample));
    Put(dir / "B.dat", Bytes(sample));
    Put(dir / "T.dat", Bytes(theirs));
    std::string mod = GoldenCsv();
    // The golden table must contain ",10524,", all 7 characters, or find returns npos and replace
    // throws std::out_of_range.
    mod.replace(mod.find(",10524,"), 7, ",1000,");
    Put(dir / "mod.csv", mod);
    Put(dir / "changes.csv", "row,weapon,column,from,to\n0,Gun A0,ammo,1954,2000\n");
    Put(dir / "R.csv", "an old report\n");
    Put(dir / "D.csv", "an old dump\n");
    // Every target gets one, so merge with --report has both W.dat.~1~ and R.csv.~1~.
    if (scenario.earlier)
        for (const std::string& target : scenario.targets) Put(dir / (target + ".~1~"), "an earlier " + target + "\n");
}

fs::path TestScratch() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Parameterized test names contain '/', which would otherwise nest folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps concurrent test binaries apart, and remove_all clears what a same-named
    // earlier run left.
    const fs::path dir = fs::temp_directory_path() / ("dateditor-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

namespace {

bool IsRunsName(const std::string& name, const std::string& target, pid_t pid, const std::string& tail) {
    const std::string head = target + ".";
    // The name must be longer than head plus tail, so the middle is never empty. For
    // "W.dat.4242-3.tmp" the middle is "4242-3".
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    const std::size_t dash = middle.find('-');
    const std::string number = middle.substr(0, dash);
    // pid 0 accepts any digits, while a nonzero pid must equal them exactly.
    if (!AllDigits(number) || (pid != 0 && number != std::to_string(pid))) return false;
    // After a dash, digits must follow: "4242-" is refused.
    return dash == std::string::npos || AllDigits(middle.substr(dash + 1));
}

}  // namespace

bool IsTemporaryOf(const std::string& name, const std::string& target, pid_t pid) {
    // .old names count too, which is why callers wanting only new files exclude IsAsideOf.
    return IsRunsName(name, target, pid, ".tmp") || IsAsideOf(name, target, pid);
}

bool IsAsideOf(const std::string& name, const std::string& target, pid_t pid) {
    return IsRunsName(name, target, pid, ".old");
}

bool IsLockOf(const std::string& name, const std::string& target) { return name == target + ".lock"; }

unsigned long BackupNumberOf(const std::string& name, const std::string& target) {
    const std::string head = target + ".~";
    if (name.size() < head.size() + 2 || name.compare(0, head.size(), head) != 0 || name.back() != '~') return 0;
    const std::string number = name.substr(head.size(), name.size() - head.size() - 1);
    // "~07~", a number over 9 digits, or a non-number gives 0, and "W.dat.~12~" gives 12.
    return AllDigits(number) && number[0] != '0' && number.size() < 10 ? std::stoul(number) : 0;
}

bool NamedInALine(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(name) != std::string::npos) return true;
    return false;
}
