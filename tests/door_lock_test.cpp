// The lock of a read-to-replace span, between runs in processes of their
// own: a second run waits for the first, or gives up saying so; the lock of
// a run that was killed is taken at once and named; a lock file is beside
// the file replaced, and never someone's file written over.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door.h"
#include "door_lock.h"
#include "door_runs.h"
#include "posix_calls.h"
#include "table_fixture.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class DoorLock : public ::testing::Test {
protected:
    void SetUp() override {
        DoorPosixCalls() = RealPosixCalls();
        lock_wait_milliseconds = kLockWaitMilliseconds;
        dir = ScratchDir();
        target = dir / "Weapons.dat";
        lock = dir / "Weapons.dat.lock";
        WriteFileText(target, "game");
    }
    void TearDown() override {
        EndRun(other);
        ReleaseLocks();
        DoorPosixCalls() = RealPosixCalls();
        lock_wait_milliseconds = kLockWaitMilliseconds;
        fs::remove_all(dir);
    }

    // The lock of `path` for this run, expecting nothing left by another.
    ::testing::AssertionResult Lock(const fs::path& path) {
        std::vector<std::string> leftovers;
        std::string error;
        if (!LockForUpdate(path.string(), leftovers, error)) return ::testing::AssertionFailure() << error;
        if (!leftovers.empty()) return ::testing::AssertionFailure() << "left over: " << leftovers[0];
        return ::testing::AssertionSuccess();
    }

    fs::path dir, target, lock;
    OtherRun other;
};

// The other run holds the lock until it is killed.
bool HoldsUntilKilled(const fs::path& target) {
    std::vector<std::string> leftovers;
    std::string error;
    if (!LockForUpdate(target.string(), leftovers, error)) return false;
    Ready();
    WaitForTheEnd();
    return true;
}

// The other run holds the lock a while, then marks that it is done and
// lets go.
bool HoldsAWhile(const fs::path& target) {
    std::vector<std::string> leftovers;
    std::string error;
    if (!LockForUpdate(target.string(), leftovers, error)) return false;
    Ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteFileText(target.parent_path() / "done", "");
    ReleaseLocks();
    return true;
}

// The second run waits for the first, then holds a lock of its own: the
// file the first removed, made again, not the first's removed file.
TEST_F(DoorLock, ASecondRunWaitsForTheFirstAndThenHoldsItsOwnLock) {
    other = StartRun(HoldsAWhile, target);
    ASSERT_TRUE(WaitReady(other));
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(Lock(target));
    EXPECT_GE(MillisecondsSince(start), 200);
    EXPECT_TRUE(fs::exists(dir / "done")) << "the lock was taken while the first run held it";
    EXPECT_EQ(0, WaitEnd(other));
    EXPECT_EQ(PidLine(getpid()), FileText(lock));
    ReleaseLocks();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ("game", FileText(target));
}

// Killed, a run can't remove its lock file; the system lets go of its lock,
// which the next run takes at once, naming the file left.
TEST_F(DoorLock, AKilledRunsLockIsTakenAtOnceAndNamed) {
    other = StartRun(HoldsUntilKilled, target);
    ASSERT_TRUE(WaitReady(other));
    const pid_t killed = other.pid;
    kill(other.pid, SIGKILL);
    WaitEnd(other);
    ASSERT_EQ(PidLine(killed), FileText(lock));
    std::vector<std::string> leftovers;
    std::string error;
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(LockForUpdate(target.string(), leftovers, error)) << error;
    EXPECT_LT(MillisecondsSince(start), 1000);
    EXPECT_EQ(std::vector<std::string>{"removed " + lock.string() + ", left by a run that was stopped"}, leftovers);
    EXPECT_EQ(PidLine(getpid()), FileText(lock));
}

// A lock file no run holds is taken over, and named where its PID says its
// run is surely gone; where it can't be told, not. Someone's file with a
// lock's name is neither taken nor written.
TEST_F(DoorLock, ALockFileLeftIsNamedOnlyWhereItsRunIsSurelyGone) {
    OtherRun ended = StartRun([](const fs::path&) { return true; }, target);
    const pid_t gone = ended.pid;
    WaitEnd(ended);
    const std::string named = "removed " + lock.string() + ", left by a run that was stopped";
    const std::string refused = "cannot write " + target.string() + ": the lock " + lock.string() +
                                " can't be made (another file has its name)";
    const struct {
        const char* name;
        std::string contents;
        std::vector<std::string> leftovers;
        std::string error;
    } cases[] = {
        {"a run that is gone", PidLine(gone), {named}, ""},
        {"a run stopped before its newline", std::to_string(gone), {named}, ""},
        {"a run stopped before its PID", "", {}, ""},
        {"a live run's PID, as after a reboot", PidLine(getppid()), {}, ""},
        {"another user's run, maybe", PidLine(1), {}, ""},
        {"someone's notes", "buy milk\n", {}, refused},
        {"a PID of 0", "0\n", {}, refused},
        {"a number no PID is", "123456789012\n", {}, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(lock, c.contents);
        std::vector<std::string> leftovers;
        std::string error;
        EXPECT_EQ(c.error.empty(), LockForUpdate(target.string(), leftovers, error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.leftovers, leftovers);
        EXPECT_EQ(c.error.empty() ? PidLine(getpid()) : c.contents, FileText(lock));
        ReleaseLocks();
        EXPECT_EQ(!c.error.empty(), fs::exists(lock));
        fs::remove(lock);
    }
}

// After the wait the second run gives up, naming the file as it was given:
// here a link, whose lock is the file's it leads to.
TEST_F(DoorLock, AfterTheWaitAnotherRunIsWriting) {
    fs::create_symlink(target, dir / "link.dat");
    other = StartRun(HoldsUntilKilled, target);
    ASSERT_TRUE(WaitReady(other));
    lock_wait_milliseconds = 300;
    std::vector<std::string> leftovers;
    std::string error;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(LockForUpdate((dir / "link.dat").string(), leftovers, error));
    const long waited = MillisecondsSince(start);
    EXPECT_EQ("another run is writing " + (dir / "link.dat").string(), error);
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 3000);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_EQ(PidLine(other.pid), FileText(lock));
}

// Beside the file a write replaces: through a link, the file it leads to;
// a file yet to be made too. A FIFO or a device is written into and a
// folder refused, so none of them has a lock. A file locked twice, by two
// names, is held once, without waiting for itself; a run holds up to
// kLockSlots.
TEST_F(DoorLock, ALockIsBesideTheFileReplacedAndOnlyForOne) {
    fs::create_directory(dir / "other");
    fs::create_directory(dir / "folder");
    WriteFileText(dir / "other" / "W.dat", "other");
    fs::create_symlink(dir / "other" / "W.dat", dir / "link.dat");
    ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
    lock_wait_milliseconds = 300;
    for (const fs::path& path : {target, dir / "link.dat", dir / "other" / "W.dat", dir / "other" / ".." / "new.dat",
                                 dir / "fifo", dir / "folder"})
        EXPECT_TRUE(Lock(path)) << path;
    const fs::path locks[] = {lock, dir / "other" / "W.dat.lock", dir / "new.dat.lock"};
    for (const fs::path& made : locks) {
        SCOPED_TRACE(made);
        EXPECT_EQ(PidLine(getpid()), FileText(made));
        struct stat st;
        ASSERT_EQ(0, stat(made.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 07777);
    }
    for (const char* none : {"link.dat.lock", "fifo.lock", "folder.lock"}) EXPECT_FALSE(fs::exists(dir / none)) << none;

    // One more fills the list; the next is refused, leaving nothing.
    EXPECT_TRUE(Lock(dir / "fourth.dat"));
    std::vector<std::string> leftovers;
    std::string error;
    EXPECT_FALSE(LockForUpdate((dir / "fifth.dat").string(), leftovers, error));
    EXPECT_EQ("cannot write " + (dir / "fifth.dat").string() + ": the lock " + (dir / "fifth.dat.lock").string() +
                  " can't be made (this run holds as many locks as it may)",
              error);
    EXPECT_FALSE(fs::exists(dir / "fifth.dat.lock"));

    ReleaseLocks();
    for (const fs::path& made : locks) EXPECT_FALSE(fs::exists(made)) << made;
    EXPECT_FALSE(fs::exists(dir / "fourth.dat.lock"));
    EXPECT_EQ("game", FileText(target));
    EXPECT_EQ("other", FileText(dir / "other" / "W.dat"));
}

// Each call of the lock failing as the system may fail it: the reason
// given, and no lock file left where this run held it and knew it for a
// lock.
TEST_F(DoorLock, AFailedCallGivesTheSystemsReason) {
    const struct {
        const char* name;
        void (*arm)(PosixCalls&);
        const char* reason;
        bool lock_left;
    } cases[] = {
        {"open", [](PosixCalls& c) { c.open = [](const char*, int, mode_t) { return errno = EACCES, -1; }; },
         "Permission denied", false},
        {"flock", [](PosixCalls& c) { c.flock = [](int, int) { return errno = EIO, -1; }; }, "Input/output error",
         true},
        {"read", [](PosixCalls& c) { c.read = [](int, void*, size_t) -> ssize_t { return errno = EIO, -1; }; },
         "Input/output error", true},
        {"write",
         [](PosixCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }; },
         "No space left on device", false},
        {"a write that stops short",
         [](PosixCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return 1; }; },
         "No space left on device", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm(DoorPosixCalls());
        std::vector<std::string> leftovers;
        std::string error;
        EXPECT_FALSE(LockForUpdate(target.string(), leftovers, error));
        DoorPosixCalls() = RealPosixCalls();
        EXPECT_EQ(
            "cannot write " + target.string() + ": the lock " + lock.string() + " can't be made (" + c.reason + ")",
            error);
        EXPECT_EQ(c.lock_left, fs::exists(lock));
        // Whatever was left, the next run takes it, with no false claim.
        EXPECT_TRUE(Lock(target));
        ReleaseLocks();
    }
}

}  // namespace
