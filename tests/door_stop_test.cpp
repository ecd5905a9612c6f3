// A stop of a run in a process of its own: each of SIGINT, SIGTERM and
// SIGHUP removes the lock and the files held for a stop, and ends the run
// by that signal, as a shell's loop needs to see it; a signal the run was
// started ignoring stays ignored.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door.h"
#include "door_runs.h"
#include "stop_list.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

// As the door's write names its new file.
std::string TemporaryOf(const fs::path& target) { return target.string() + ".4242.tmp"; }

// The run's lock, and a new file held for a stop, until a signal ends it.
bool MakesFilesUntilStopped(const fs::path& target) {
    CleanUpOnStop();
    std::vector<std::string> leftovers;
    std::string error;
    if (!LockForUpdate(target.string(), leftovers, error)) return false;
    static std::string temporary;
    temporary = TemporaryOf(target);
    WriteFileText(temporary, "new");
    HoldForStop<char>(temporary.c_str());
    Ready();
    WaitForTheEnd();
    return true;
}

bool IgnoresHangUps(const fs::path& target) {
    signal(SIGHUP, SIG_IGN);
    return MakesFilesUntilStopped(target);
}

class DoorStop : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ScratchDir();
        target = dir / "Weapons.dat";
        WriteFileText(target, "game");
    }
    void TearDown() override {
        EndRun(other);
        fs::remove_all(dir);
    }

    // Whether the run's lock and new file are there, each.
    void ExpectFiles(bool there) {
        EXPECT_EQ(there, fs::exists(target.string() + ".lock"));
        EXPECT_EQ(there, fs::exists(TemporaryOf(target)));
        EXPECT_EQ("game", FileText(target));
    }

    // Whether the other run ended by `stop`.
    void ExpectEndedBy(int stop) {
        const int status = WaitEnd(other);
        EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
        if (WIFSIGNALED(status)) EXPECT_EQ(stop, WTERMSIG(status));
    }

    fs::path dir, target;
    OtherRun other;
};

TEST_F(DoorStop, EachStopRemovesTheRunsFilesAndEndsItByItsSignal) {
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        other = StartRun(MakesFilesUntilStopped, target);
        ASSERT_TRUE(WaitReady(other));
        ExpectFiles(true);
        kill(other.pid, stop);
        ExpectEndedBy(stop);
        ExpectFiles(false);
    }
}

// As nohup starts it: a hang-up leaves the run going, holding its files.
TEST_F(DoorStop, ASignalIgnoredAtTheStartStaysIgnored) {
    other = StartRun(IgnoresHangUps, target);
    ASSERT_TRUE(WaitReady(other));
    kill(other.pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    EXPECT_EQ(0, waitpid(other.pid, &status, WNOHANG)) << "ended by a hang-up it was started ignoring";
    ExpectFiles(true);
    kill(other.pid, SIGTERM);
    ExpectEndedBy(SIGTERM);
    ExpectFiles(false);
}

}  // namespace
