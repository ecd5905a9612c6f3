// The POSIX half's locks: TARGET.lock beside the file updated, held by
// flock, so that the system lets it go when its run ends in any way, with
// the run's PID in it to tell a stopped run's file from a live one's.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "door.h"
#include "door_lock.h"
#include "posix_calls.h"
#include "stop_list.h"
#include "temporary_name.h"

namespace {

struct HeldLock {
    std::string name;  // held for a stop by pointer while fd is open
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

HeldLock held[kLockSlots];

void SleepFor(int milliseconds) {
    struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The file a write to `path` replaces: through a link, the file it leads
// to; for a file yet to be made, the name in its folder as the system
// resolves it; as given where neither resolves.
std::string UpdatedFile(const std::string& path) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        std::string file = resolved;
        std::free(resolved);
        return file;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char* resolved = realpath(folder.c_str(), nullptr);
    if (!resolved) return path;
    std::string file = std::string(resolved) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::free(resolved);
    return file;
}

// Whether this run holds the lock file open as `st` already.
bool HeldAlready(const struct stat& st) {
    for (const HeldLock& lock : held)
        if (lock.fd >= 0 && lock.device == st.st_dev && lock.inode == st.st_ino) return true;
    return false;
}

// Closes `fd` keeping errno, and returns false.
bool CloseFailed(int fd) {
    const int error = errno;
    DoorPosixCalls().close(fd);
    errno = error;
    return false;
}

enum class Try { kTaken, kBusy, kGone, kFailed };

// One try at the lock file `lock`, open as `fd`: kTaken with its file in
// `st`, kBusy while another run holds it, kGone when that run removed it
// meanwhile (fd is then to be closed and the name opened again), kFailed
// with errno set.
Try TakeOnce(const std::string& lock, int fd, struct stat& st) {
    if (DoorPosixCalls().flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK || errno == EINTR ? Try::kBusy : Try::kFailed;
    // A run lets go by removing the name, then closing: a lock on a file
    // that lost its name, or whose name another file took, holds nothing.
    struct stat named;
    if (fstat(fd, &st) != 0) return Try::kFailed;
    if (lstat(lock.c_str(), &named) != 0) return errno == ENOENT ? Try::kGone : Try::kFailed;
    if (named.st_dev != st.st_dev || named.st_ino != st.st_ino) return Try::kGone;
    // Written over below: a planted link is refused at the open, and so is
    // any other file than one of its own.
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return errno = EEXIST, Try::kFailed;
    return Try::kTaken;
}

// Whether the file open as `fd` is a lock, with `stopped` whether it names
// a run that is surely gone: one that is empty, or whose run may be another
// user's (EPERM), can't be told. False with errno set for a read that
// failed or a file that isn't a lock.
bool ReadHolder(int fd, bool& stopped) {
    char bytes[32];
    const ssize_t got = DoorPosixCalls().read(fd, bytes, sizeof bytes);
    if (got < 0) return false;
    unsigned long number = 0;
    if (!ReadLock(bytes, static_cast<std::size_t>(got), number)) return errno = EEXIST, false;
    const pid_t pid = static_cast<pid_t>(number);
    // Never 0 or less, which kill takes for a group of processes.
    stopped = pid > 0 && static_cast<unsigned long>(pid) == number && kill(pid, 0) != 0 && errno == ESRCH;
    return true;
}

// Puts this run's PID in the lock file open as `fd`, in place of what was
// there; false, with errno set, when it can't.
bool WritePid(int fd) {
    const std::string pid = LockContents(static_cast<unsigned long>(getpid()));
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return false;
    const ssize_t written = DoorPosixCalls().write(fd, pid.data(), pid.size());
    if (written == static_cast<ssize_t>(pid.size())) return true;
    if (written >= 0) errno = ENOSPC;
    return false;
}

enum class Taken { kNew, kAlready, kBusy, kFailed };

// The lock file `lock` opened into `fd` and taken, its file in `st`: kNew,
// or kAlready where this run holds it (`fd` is then a second handle to
// close); kBusy after the wait and kFailed, with errno set, with `fd` closed.
Taken TakeLock(const std::string& lock, int& fd, struct stat& st) {
    LockWait wait;
    for (;;) {
        fd = DoorPosixCalls().open(lock.c_str(), O_CREAT | O_RDWR | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Taken::kFailed;
        if (fstat(fd, &st) != 0) return CloseFailed(fd), Taken::kFailed;
        if (HeldAlready(st)) return Taken::kAlready;
        Try tried;
        while ((tried = TakeOnce(lock, fd, st)) == Try::kBusy)
            if (!WaitLonger(wait, SleepFor)) return CloseFailed(fd), Taken::kBusy;
        if (tried == Try::kTaken) return Taken::kNew;
        CloseFailed(fd);
        if (tried == Try::kFailed) return Taken::kFailed;
    }
}

// Why the last call failed; EEXIST is a file in the lock's place.
std::string Reason() { return errno == EEXIST ? kNotALock : SystemReason(); }

// A free place in `held`, or null.
HeldLock* FreeSlot() {
    for (HeldLock& slot : held)
        if (slot.fd < 0) return &slot;
    return nullptr;
}

}  // namespace

bool LockForUpdate(const std::string& path, std::vector<std::string>& leftovers, std::string& error) {
    const std::string file = UpdatedFile(path);
    // A device or a pipe is written into, and a folder refused: neither is
    // replaced, so neither has a lock.
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
    std::vector<char> name(file.size() + sizeof ".lock", '\0');
    LockName(file.c_str(), NAME_MAX, name.data(), name.size());
    const std::string lock = name.data();
    int fd = -1;
    switch (TakeLock(lock, fd, st)) {
    case Taken::kNew: break;
    case Taken::kAlready: DoorPosixCalls().close(fd); return true;
    case Taken::kBusy: error = LockBusy(path); return false;
    case Taken::kFailed: error = LockNotMade(path, lock, Reason()); return false;
    }
    bool left = false;
    if (!ReadHolder(fd, left)) {
        // Someone's file with a lock's name: left as it is.
        error = LockNotMade(path, lock, Reason());
        DoorPosixCalls().close(fd);
        return false;
    }
    HeldLock* slot = FreeSlot();
    if (!slot || !WritePid(fd)) {
        error = LockNotMade(path, lock, slot ? SystemReason() : kTooMany);
        // Taken, so no other run's: removed before closed, as a release does.
        DoorPosixCalls().unlink(lock.c_str());
        DoorPosixCalls().close(fd);
        return false;
    }
    if (left) leftovers.push_back(LockLeftover(lock));
    slot->name = lock;
    slot->fd = fd;
    slot->device = st.st_dev;
    slot->inode = st.st_ino;
    HoldForStop<char>(slot->name.c_str());
    // Once, for a run that ends without releasing them itself.
    static const bool released_at_exit = std::atexit(ReleaseLocks) == 0;
    (void)released_at_exit;
    return true;
}

void ReleaseLocks() {
    for (HeldLock& lock : held) {
        if (lock.fd < 0) continue;
        // Let go for a stop first: once the name is removed, another run's
        // lock may take it, and a stop must not remove that one.
        LetGo<char>(lock.name.c_str());
        // Removed before closed, so that a run waiting on this file finds it
        // gone once it takes it, and opens the name again.
        DoorPosixCalls().unlink(lock.name.c_str());
        DoorPosixCalls().close(lock.fd);
        lock.fd = -1;
    }
}
