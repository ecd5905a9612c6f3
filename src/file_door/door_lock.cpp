// What both halves' locks share.
#include "door_lock.h"

#include "door.h"

int lock_wait_milliseconds = kLockWaitMilliseconds;

namespace {

// The longest sleep between two tries: how late a waiting run may notice
// that a lock was let go.
constexpr int kLongestStep = 50;

}  // namespace

bool WaitLonger(LockWait& wait, void (*sleep)(int milliseconds)) {
    const int left = lock_wait_milliseconds - wait.waited;
    if (left <= 0) return false;
    const int step = wait.step < left ? wait.step : left;
    sleep(step);
    wait.waited += step;
    wait.step = wait.step * 2 < kLongestStep ? wait.step * 2 : kLongestStep;
    return true;
}

std::string LockContents(unsigned long pid) { return std::to_string(pid) + "\n"; }

bool ReadLock(const char* bytes, std::size_t size, unsigned long& pid) {
    pid = 0;
    std::size_t at = 0;
    for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
        // Past any PID a system gives.
        if (at >= 10) return false;
        pid = pid * 10 + static_cast<unsigned long>(bytes[at] - '0');
    }
    // A PID's newline may not have been written yet.
    if (at < size && bytes[at] == '\n') ++at;
    return at == size && (size == 0 || pid != 0);
}

std::string LockBusy(const std::string& path) { return "another run is writing " + path; }

std::string LockNotMade(const std::string& path, const std::string& lock, const std::string& reason) {
    return "cannot write " + path + ": the lock " + lock + " can't be made (" + reason + ")";
}

std::string LockLeftover(const std::string& lock) { return "removed " + lock + ", left by a run that was stopped"; }
