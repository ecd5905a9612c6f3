// SIGINT, SIGTERM and SIGHUP at each step of a write that matters: the run
// removes what it was making and its lock, and dies by the signal, as a
// shell and a parent expect; the target is old or new, and once it is new
// the backup asked for holds the old one.
#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "door.h"
#include "door_scenarios.h"
#include "forked_runs.h"

namespace fs = std::filesystem;

namespace {

std::vector<Scenario> SignalScenarios() {
    std::vector<Scenario> chosen;
    for (const Scenario& scenario : WritingScenarios())
        if ((scenario.args[0] == "load" || scenario.args[0] == "edit") && !scenario.earlier) chosen.push_back(scenario);
    return chosen;
}

// A step of the write, found in a recorded trace by its call: the signal
// comes just before that call, or just after it.
struct Point {
    const char* name;
    bool after;
    // The index (0 first) of the call in `trace`, or -1.
    long (*find)(const std::vector<Call>& trace, const std::string& target);
};

// The call that made the new file beside `target`, as an index.
long Made(const std::vector<Call>& trace, const std::string& target) {
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i].op == "open" && (trace[i].flags & O_CREAT) && (trace[i].flags & O_EXCL) && trace[i].result >= 0 &&
            IsTemporaryOf(fs::path(trace[i].path).filename().string(), fs::path(target).filename().string()) &&
            !IsAsideOf(fs::path(trace[i].path).filename().string(), fs::path(target).filename().string()))
            return static_cast<long>(i);
    return -1;
}

long OnNewFile(const std::vector<Call>& trace, const std::string& target, const char* op) {
    const long made = Made(trace, target);
    if (made < 0) return -1;
    for (std::size_t i = static_cast<std::size_t>(made) + 1; i < trace.size(); ++i)
        if (trace[i].op == op && trace[i].fd == trace[static_cast<std::size_t>(made)].result)
            return static_cast<long>(i);
    return -1;
}

const Point kPoints[] = {
    {"before the write", false,
     [](const std::vector<Call>& trace, const std::string& target) { return OnNewFile(trace, target, "write"); }},
    {"after the flush", true,
     [](const std::vector<Call>& trace, const std::string& target) { return OnNewFile(trace, target, "fsync"); }},
    {"after the backup link", true,
     [](const std::vector<Call>& trace, const std::string& target) {
         for (std::size_t i = 0; i < trace.size(); ++i)
             if (trace[i].op == "link" && trace[i].path == target && trace[i].result == 0) return static_cast<long>(i);
         return -1L;
     }},
    {"after the rename", true,
     [](const std::vector<Call>& trace, const std::string& target) {
         for (std::size_t i = 0; i < trace.size(); ++i)
             if (trace[i].op == "rename" && trace[i].path2 == target && trace[i].result == 0)
                 return static_cast<long>(i);
         return -1L;
     }},
};

class StopSignals : public ::testing::TestWithParam<Scenario> {};

TEST_P(StopSignals, TheRunRemovesWhatItMadeAndDiesByTheSignal) {
    const Scenario& scenario = GetParam();
    const ScratchFolder scratch;
    const fs::path root = scratch.path, fixture = fs::canonical(root) / "fixture", dir = fs::canonical(root) / "run";
    MakeFixture(fixture, scenario);
    const FolderState start = StateOf(fixture);
    const std::string target = scenario.targets[0], old = start.at(target).bytes;

    fs::copy(fixture, dir);
    const ChildEnd recorded = RunForked(scenario.args, dir, root / "streams", [&] { RecordCalls(root / "trace"); });
    ASSERT_EQ(0, recorded.Status()) << recorded.How() << "\n" << recorded.err;
    const std::string now = StateOf(dir).at(target).bytes;
    const std::vector<Call> trace = ReadTrace(root / "trace");

    for (const Point& point : kPoints) {
        const long at = point.find(trace, (dir / target).string());
        if (std::string(point.name) == "after the backup link" && !scenario.backup) {
            EXPECT_EQ(-1, at) << "a backup's link without --backup";
            continue;
        }
        ASSERT_GE(at, 0) << "no call " << point.name << " in the recorded run";
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " " + point.name + " (call " + std::to_string(at + 1) + ", " +
                         Described(trace[static_cast<std::size_t>(at)], dir) + ")");
            fs::remove_all(dir);
            fs::copy(fixture, dir);
            const ChildEnd end = RunForked(scenario.args, dir, root / "streams", [&] {
                CleanUpOnStop();
                RaiseAtCall(static_cast<int>(at) + 1, point.after, signal);
            });
            EXPECT_TRUE(WIFSIGNALED(end.wait_status) && WTERMSIG(end.wait_status) == signal) << end.How();
            const FolderState after = StateOf(dir);
            bool backed_up = false;
            for (const auto& [name, state] : after) {
                if (name == target) {
                    EXPECT_TRUE(state.bytes == old || state.bytes == now) << target << " is neither old nor new";
                } else if (start.count(name)) {
                    EXPECT_TRUE(state == start.at(name)) << name << " changed";
                } else if (BackupNumberOf(name, target) != 0) {
                    EXPECT_TRUE(scenario.backup && state.bytes == old) << "the backup " << name;
                    backed_up = true;
                } else {
                    ADD_FAILURE() << "left behind: " << name;
                }
            }
            // Asked for, the backup of a file replaced isn't lost to the stop.
            if (scenario.backup && after.count(target) && after.at(target).bytes == now)
                EXPECT_TRUE(backed_up) << target << " is replaced and no backup holds the old one";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, StopSignals, ::testing::ValuesIn(SignalScenarios()),
                         [](const auto& info) { return TestName(info.param); });

}  // namespace
