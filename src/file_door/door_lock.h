// What both halves' locks (LockForUpdate) share: how long and how often they
// try another run's lock, and what they say.
#pragma once

#include <cstddef>
#include <string>

// How long LockForUpdate waits for another run's lock, in milliseconds:
// kLockWaitMilliseconds, but for tests that wait less.
extern int lock_wait_milliseconds;

// The sleeps of one wait for a lock: short at first, as most runs are done
// in a moment, then longer, so that a long wait doesn't keep the system
// busy.
struct LockWait {
    int waited = 0;  // milliseconds slept so far
    int step = 1;    // the next sleep
};

// Sleeps the next step through `sleep` and returns true; returns false,
// without sleeping, once lock_wait_milliseconds have been slept.
bool WaitLonger(LockWait& wait, void (*sleep)(int milliseconds));

// The most files a run locks at once.
constexpr int kLockSlots = 4;

// The number a lock file holds, "PID\n", for `pid`.
std::string LockContents(unsigned long pid);

// Whether `bytes` are a lock file's: its run's PID, put in `pid`, or
// nothing yet (a run stopped before it wrote one; `pid` is then 0). Any
// other file with a lock's name is someone's, never to be written over.
bool ReadLock(const char* bytes, std::size_t size, unsigned long& pid);

// Why a lock can't be made where the system doesn't say: a file with its
// name that isn't a lock (written over, it would be lost), and a run past
// kLockSlots.
constexpr char kNotALock[] = "another file has its name";
constexpr char kTooMany[] = "this run holds as many locks as it may";

// "another run is writing PATH", after the wait.
std::string LockBusy(const std::string& path);

// "cannot write PATH: the lock LOCK can't be made (REASON)".
std::string LockNotMade(const std::string& path, const std::string& lock, const std::string& reason);

// The line naming the lock file a stopped run left, now this run's.
std::string LockLeftover(const std::string& lock);
