// The writing commands of weapons-dat on one small folder, for the tests
// that stop, cut the power under or interrupt them: which files each
// replaces, and the names a run may leave beside them.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "forked_runs.h"

struct Scenario {
    std::string name;
    std::vector<std::string> args;     // file names relative to the folder
    std::vector<std::string> targets;  // the files it replaces
    bool backup = false;               // --backup given
    bool earlier = false;              // TARGET.~1~ there before the run
};

// Its name, for gtest's messages.
void PrintTo(const Scenario& scenario, std::ostream* os);

// Each writing command, with and without --backup where it takes -o, and
// with an earlier backup of each target there.
std::vector<Scenario> WritingScenarios();

// The scenario's name as a test's: letters, digits and _ only.
std::string TestName(const Scenario& scenario);

// The folder `dir` every scenario runs in: the sample as W.dat and B.dat,
// theirs T.dat, a table mod.csv, a change set changes.csv, an old report
// R.csv and dump D.csv; with `earlier`, TARGET.~1~ beside each target.
void MakeFixture(const std::filesystem::path& dir, const Scenario& scenario);

// What an unstopped run from a folder's state does: its status and what it
// leaves in each target.
struct Outcome {
    int status = -1;
    std::map<std::string, std::string> targets;
};

// An empty scratch folder of the running test's own.
std::filesystem::path TestScratch();

// TestScratch(), removed when it goes out of scope, however the test ends.
struct ScratchFolder {
    std::filesystem::path path = TestScratch();
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// Names beside target `target`: a run's new file NAME.PID.tmp or
// NAME.PID-N.tmp, and the old file it keeps aside for a backup, the same
// with .old (of `pid`, or any PID for 0); NAME.lock; and NAME.~N~'s number
// (0 when not one).
bool IsTemporaryOf(const std::string& name, const std::string& target, pid_t pid = 0);
bool IsAsideOf(const std::string& name, const std::string& target, pid_t pid = 0);
bool IsLockOf(const std::string& name, const std::string& target);
unsigned long BackupNumberOf(const std::string& name, const std::string& target);

// Whether some line of `text` names `name`.
bool NamedInALine(const std::string& text, const std::string& name);
