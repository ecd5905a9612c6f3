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
    // Only ever renamed over, never written: a planted link is refused at
    // the open, and anything but a plain file here.
    if (!S_ISREG(st.st_mode)) return errno = EEXIST, Try::kFailed;
    return Try::kTaken;
}

// Whether the file open as `fd` is a lock: its run's PID, or nothing. Any
// other file with a lock's name is someone's, never to be written over.
// False with errno set.
bool IsALock(int fd) {
    char bytes[32];
    const ssize_t got = DoorPosixCalls().read(fd, bytes, sizeof bytes);
    if (got < 0) return false;
    unsigned long number = 0;
    if (!ReadLock(bytes, static_cast<std::size_t>(got), number)) return errno = EEXIST, false;
    return true;
}

// This run's lock, made whole before it takes the lock's name: created
// under a temporary name beside `target`, taken by flock, its PID written.
// Its fd, or -1 with errno set.
// Whether the last lock was refused as the folder takes no new file.
bool refused_by_folder = false;

int MakeOwnLock(const std::string& target, std::string& temp) {
    refused_by_folder = false;
    std::vector<char> name(target.size() + 64, '\0');
    for (int tried = 0; tried < kTemporaryNames; ++tried) {
        if (!TemporaryName(target.c_str(), static_cast<unsigned long>(getpid()), tried, NAME_MAX, name.data(),
                           name.size()))
            return errno = ENAMETOOLONG, -1;
        temp = name.data();
        const int fd = DoorPosixCalls().open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        refused_by_folder = fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
        if (fd < 0) return -1;
        HoldForStop<char>(temp.c_str());
        const std::string pid = LockContents(static_cast<unsigned long>(getpid()));
        if (DoorPosixCalls().flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const ssize_t written = DoorPosixCalls().write(fd, pid.data(), pid.size());
            if (written == static_cast<ssize_t>(pid.size())) return fd;
            if (written >= 0) errno = ENOSPC;  // a short write says nothing
        }
        const int error = errno;
        LetGo<char>(temp.c_str());
        DoorPosixCalls().unlink(temp.c_str());
        DoorPosixCalls().close(fd);
        errno = error;
        return -1;
    }
    return errno = EEXIST, -1;
}

enum class Taken { kNew, kStale, kAlready, kBusy, kFailed };

// The lock `lock` of `target` taken as `fd` (`st` its file): kNew where no
// run held it, kStale where a stopped run's was there (its flock free, as a
// live run holds its lock before the name is there), kAlready where this
// run holds it (`fd` is then a second handle to close); kBusy after the wait
// and kFailed, with errno set. The name only ever holds a whole lock: this
// run's is linked to it, or renamed over a stopped run's.
Taken TakeLock(const std::string& target, const std::string& lock, int& fd, struct stat& st) {
    std::string temp;
    fd = MakeOwnLock(target, temp);
    if (fd < 0) return Taken::kFailed;
    // Let go once it has the lock's name, or is gone.
    auto settle = [&](Taken taken) {
        LetGo<char>(temp.c_str());
        if (taken != Taken::kNew && taken != Taken::kStale) {
            const int error = errno;
            DoorPosixCalls().unlink(temp.c_str());
            DoorPosixCalls().close(fd);
            errno = error;
        }
        if (taken == Taken::kNew) DoorPosixCalls().unlink(temp.c_str());
        return taken;
    };
    LockWait wait;
    for (;;) {
        if (DoorPosixCalls().link(temp.c_str(), lock.c_str()) == 0)
            return fstat(fd, &st) == 0 ? settle(Taken::kNew) : settle(Taken::kFailed);
        if (errno != EEXIST) return settle(Taken::kFailed);
        const int there = DoorPosixCalls().open(lock.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0);
        if (there < 0 && errno == ENOENT) continue;  // let go meanwhile
        if (there < 0) return settle(Taken::kFailed);
        struct stat found;
        if (fstat(there, &found) != 0) return CloseFailed(there), settle(Taken::kFailed);
        if (HeldAlready(found)) {
            settle(Taken::kFailed);
            fd = there;
            return Taken::kAlready;
        }
        Try tried;
        while ((tried = TakeOnce(lock, there, found)) == Try::kBusy)
            if (!WaitLonger(wait, SleepFor)) return CloseFailed(there), settle(Taken::kBusy);
        if (tried == Try::kGone) {
            DoorPosixCalls().close(there);
            continue;
        }
        if (tried == Try::kFailed || !IsALock(there)) return CloseFailed(there), settle(Taken::kFailed);
        // A stopped run's: ours takes its name in one step, while its flock,
        // held here, keeps out any other run taking it over.
        if (DoorPosixCalls().rename(temp.c_str(), lock.c_str()) != 0) return CloseFailed(there), settle(Taken::kFailed);
        DoorPosixCalls().close(there);
        return fstat(fd, &st) == 0 ? settle(Taken::kStale) : settle(Taken::kFailed);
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
    HeldLock* slot = FreeSlot();
    if (!slot) {
        error = LockNotMade(path, lock, kTooMany);
        return false;
    }
    int fd = -1;
    switch (TakeLock(file, lock, fd, st)) {
    case Taken::kNew: break;
    case Taken::kStale: leftovers.push_back(LockLeftover(lock)); break;
    case Taken::kAlready: DoorPosixCalls().close(fd); return true;
    case Taken::kBusy: error = LockBusy(path); return false;
    case Taken::kFailed:
        // A folder that takes no new file refuses the write in its words.
        error = refused_by_folder ? "cannot write " + path + ": " + SystemReason() : LockNotMade(path, lock, Reason());
        return false;
    }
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
