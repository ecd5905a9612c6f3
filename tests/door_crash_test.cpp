// Each writing command stopped dead at each of the door's calls in turn, as
// a crash or a kill -9 stops it: what is left is the old target or the new,
// inputs and earlier backups untouched, a new backup only of the old file
// whole, and beyond that only the run's own temporaries and lock; and the
// next run clears those, naming each, and does what it would have done.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "door_scenarios.h"
#include "forked_runs.h"

namespace fs = std::filesystem;

namespace {

std::string Octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Where a stopped run's PID stands in what is said of a folder alike.
const std::string kPid = "\x01PID\x01";

std::string WithPid(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// `state` with `pid` as kPid in its names and in its lock files, which hold
// their run's PID.
FolderState Alike(const FolderState& state, pid_t pid) {
    FolderState alike;
    for (const auto& [name, file] : state) {
        FileState kept = file;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0)
            kept.bytes = WithPid(kept.bytes, std::to_string(pid), kPid);
        alike[WithPid(name, std::to_string(pid), kPid)] = kept;
    }
    return alike;
}

class CrashPoints : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        root = scratch.path;
        fixture = root / "fixture";
        MakeFixture(fixture, GetParam());
        start = StateOf(fixture);
        for (const std::string& target : GetParam().targets) old[target] = start.at(target).bytes;
        board = NewStopBoard();
    }
    // A fresh copy of the fixture at `dir`, each target holding `targets`.
    void Fresh(const fs::path& dir, const std::map<std::string, std::string>& targets) {
        fs::remove_all(dir);
        fs::copy(fixture, dir);
        for (const auto& [name, bytes] : targets) std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    // What an unstopped run does from the targets holding `targets`, the
    // rest as in the fixture.
    const Outcome& From(const std::map<std::string, std::string>& targets) {
        auto known = outcomes.find(targets);
        if (known != outcomes.end()) return known->second;
        const fs::path dir = root / "reference";
        Fresh(dir, targets);
        const ChildEnd end = RunForked(GetParam().args, dir, root / "streams");
        Outcome outcome;
        outcome.status = end.Status();
        const FolderState after = StateOf(dir);
        for (const std::string& target : GetParam().targets) outcome.targets[target] = after.at(target).bytes;
        return outcomes[targets] = outcome;
    }

    std::map<std::string, std::string> TargetsIn(const FolderState& state) {
        std::map<std::string, std::string> targets;
        for (const std::string& target : GetParam().targets)
            targets[target] = state.count(target) ? state.at(target).bytes : "";
        return targets;
    }

    // The rules of a stopped run's folder; the names it left for the next
    // run to clear into `leftovers`.
    std::vector<std::string> CheckStopped(const FolderState& after, pid_t pid, std::set<std::string>& leftovers) {
        const Scenario& scenario = GetParam();
        const Outcome& done = From(old);
        std::vector<std::string> broken;
        std::map<std::string, int> backups;
        for (const auto& [name, state] : after) {
            if (start.count(name)) {
                if (old.count(name) && state.bytes != old.at(name) && state.bytes != done.targets.at(name))
                    broken.push_back("the target " + name + " holds neither its old bytes nor its new");
                else if (old.count(name) && state.mode != start.at(name).mode)
                    broken.push_back("the target " + name + " has mode " + Octal(state.mode) + ", not its own " +
                                     Octal(start.at(name).mode));
                else if (!old.count(name) && !(state == start.at(name)))
                    broken.push_back(name + ", which the run doesn't write, changed");
                continue;
            }
            bool known = false;
            for (const std::string& target : scenario.targets) {
                if (IsTemporaryOf(name, target, pid) || IsLockOf(name, target)) {
                    leftovers.insert(name);
                    known = true;
                    // Others may read the new file only once it is whole.
                    if (!IsLockOf(name, target) && (state.mode & 077) != 0 && state.bytes != old.at(target) &&
                        state.bytes != done.targets.at(target))
                        broken.push_back("the temporary " + name + " has mode " + Octal(state.mode) + " with " +
                                         std::to_string(state.bytes.size()) + " bytes of the new file in it");
                } else if (BackupNumberOf(name, target) != 0) {
                    known = true;
                    ++backups[target];
                    if (!scenario.backup)
                        broken.push_back("a backup " + name + " made without --backup");
                    else if (state.bytes != old.at(target))
                        broken.push_back("the backup " + name + " isn't the old " + target + " whole (" +
                                         std::to_string(state.bytes.size()) + " bytes)");
                }
            }
            if (!known) broken.push_back("a file of an unknown name: " + name);
        }
        for (const auto& [name, state] : start)
            if (!after.count(name)) broken.push_back(name + " is gone");
        for (const auto& [target, count] : backups)
            if (count > 1) broken.push_back(std::to_string(count) + " new backups of " + target);
        // Until the run ends, the old file is somewhere: under a backup's
        // name or a temporary one.
        for (const std::string& target : scenario.targets) {
            if (!scenario.backup || !after.count(target) || after.at(target).bytes == old.at(target)) continue;
            bool kept = false;
            for (const auto& [name, state] : after)
                if (!start.count(name) && name != target && state.bytes == old.at(target)) kept = true;
            if (!kept) broken.push_back("the old " + target + " is replaced and kept nowhere");
        }
        return broken;
    }

    // The rules of the folder after the next, unstopped run.
    std::vector<std::string> CheckRerun(const FolderState& before, const FolderState& after,
                                        const std::set<std::string>& leftovers, const ChildEnd& end) {
        const Scenario& scenario = GetParam();
        const Outcome& expected = From(TargetsIn(before));
        std::vector<std::string> broken;
        if (end.Status() != expected.status)
            broken.push_back("the next run ended with " + end.How() + ", not exit status " +
                             std::to_string(expected.status) + " as from the same files without leftovers");
        for (const std::string& name : leftovers) {
            if (after.count(name)) broken.push_back("the next run left " + name);
            if (!NamedInALine(end.err, name)) broken.push_back("the next run didn't name " + name + " on stderr");
        }
        std::map<std::string, int> backups;
        std::set<std::string> numbered_asides;
        for (const auto& [name, state] : after) {
            if (before.count(name) && !leftovers.count(name)) {
                if (!old.count(name) && !(state == before.at(name)))
                    broken.push_back(name + " changed in the next run");
                continue;
            }
            bool known = false;
            for (const std::string& target : scenario.targets) {
                if (BackupNumberOf(name, target) == 0) continue;
                known = true;
                // The old file a stopped run kept aside after its replace
                // may take the number it was to have.
                bool numbered = false;
                for (const std::string& aside : leftovers)
                    if (IsAsideOf(aside, target) && before.at(aside).bytes == state.bytes &&
                        before.at(target).bytes != state.bytes && !numbered_asides.count(aside))
                        numbered = numbered_asides.insert(aside).second;
                if (numbered) continue;
                ++backups[target];
                if (state.bytes != before.at(target).bytes)
                    broken.push_back("the next run's backup " + name + " isn't what " + target + " held before it");
            }
            if (!known && !leftovers.count(name)) broken.push_back("the next run left " + name);
        }
        for (const std::string& target : scenario.targets) {
            if (after.count(target) && after.at(target).bytes != expected.targets.at(target))
                broken.push_back("after the next run " + target + " isn't what an unstopped run makes from there");
            const bool changed = expected.targets.at(target) != before.at(target).bytes;
            const int want = scenario.backup && changed && expected.status == 0 ? 1 : 0;
            if (backups[target] != want)
                broken.push_back("the next run made " + std::to_string(backups[target]) + " backups of " + target +
                                 ", not " + std::to_string(want));
        }
        return broken;
    }

    ScratchFolder scratch;
    fs::path root, fixture;
    FolderState start;
    std::map<std::string, std::string> old;
    std::map<std::map<std::string, std::string>, Outcome> outcomes;
    StopBoard* board = nullptr;
};

TEST_P(CrashPoints, EveryStopLeavesOldOrNewAndTheNextRunClearsIt) {
    const Scenario& scenario = GetParam();
    const Outcome& done = From(old);
    ASSERT_EQ(0, done.status) << "the unstopped run fails";
    for (const auto& [target, bytes] : done.targets) ASSERT_NE(old.at(target), bytes) << target << " isn't changed";

    const fs::path dir = root / "run";
    int states = 0, broken = 0;
    std::map<FolderState, std::vector<std::string>> reruns;
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 2000) << "the run never ends";
        Fresh(dir, {});
        *board = {};
        board->stop_at = k;
        // The umask most users have, under which a new file made as 0666
        // would be readable by all.
        const ChildEnd stopped = RunForked(scenario.args, dir, root / "streams", [this] {
            umask(022);
            StopAtCall(board);
        });
        if (!board->stopped) {
            // Past its last call: the run as it is without stops.
            EXPECT_EQ(done.status, stopped.Status()) << stopped.How() << "\n" << stopped.err;
            EXPECT_EQ(done.targets, TargetsIn(StateOf(dir)));
            break;
        }
        ++states;
        const FolderState left = StateOf(dir);
        std::set<std::string> leftovers;
        std::vector<std::string> problems = CheckStopped(left, stopped.pid, leftovers);
        // What the next run does depends only on the folder it finds, so a
        // folder alike but for the stopped run's PID is rerun once.
        auto [rerun, first] = reruns.try_emplace(Alike(left, stopped.pid));
        if (first) {
            const ChildEnd next = RunForked(scenario.args, dir, root / "streams");
            rerun->second = CheckRerun(left, StateOf(dir), leftovers, next);
            if (!rerun->second.empty()) rerun->second.push_back("the next run's stderr:\n" + next.err);
            for (std::string& problem : rerun->second) problem = WithPid(problem, std::to_string(stopped.pid), kPid);
        }
        for (const std::string& problem : rerun->second)
            problems.push_back(WithPid(problem, kPid, std::to_string(stopped.pid)));
        if (problems.empty()) continue;
        ++broken;
        std::string said;
        for (const std::string& problem : problems) said += "\n  " + problem;
        ADD_FAILURE() << scenario.name << ": stopped before call " << k << ", " << board->call << ":" << said;
    }
    RecordProperty("crash_states", states);
    RecordProperty("crash_states_broken", broken);
    RecordProperty("distinct_folders_rerun", static_cast<int>(reruns.size()));
    std::cout << "[ crashes  ] " << scenario.name << ": " << states << " crash states explored, " << broken
              << " broke a rule (" << reruns.size() << " distinct folders rerun)\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, CrashPoints, ::testing::ValuesIn(WritingScenarios()),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
