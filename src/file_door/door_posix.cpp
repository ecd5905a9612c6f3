// The door's POSIX half.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door.h"
#include "door_inputs.h"
#include "posix_calls.h"
#include "temporary_name.h"

namespace {

// As glibc words EISDIR, on every platform.
const char kIsAFolder[] = "Is a directory";

int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

PosixCalls calls = RealPosixCalls();

// Why a link leads nowhere, said with what it points to.
std::string DeadLinkReason(const std::string& path) {
    if (errno == ELOOP) return "a symbolic link in a loop";
    const int reason = errno;
    char to[4096];
    const ssize_t length = readlink(path.c_str(), to, sizeof to - 1);
    if (reason != ENOENT || length < 0)
        return "a symbolic link that leads nowhere (" + std::string(strerror(reason)) + ")";
    return "a symbolic link to " + std::string(to, static_cast<std::size_t>(length)) + ", which doesn't exist";
}

enum class Kind { kMissing, kRegular, kFolder, kOther };

struct Target {
    std::string path;  // the file a link leads to, so that it is replaced, not the link
    Kind kind = Kind::kMissing;
    struct stat st {};
};

// Where a write to `path` lands; false, with `reason`, for a link that
// leads nowhere.
bool FindTarget(const std::string& path, Target& target, std::string& reason) {
    target.path = path;
    struct stat st;
    // Not there (or not to be seen): written as given, where the system says
    // why it can't be.
    if (lstat(path.c_str(), &st) != 0) return true;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target.path = resolved;
        std::free(resolved);
    } else if (S_ISLNK(st.st_mode)) {
        reason = DeadLinkReason(path);
        return false;
    }
    if (stat(target.path.c_str(), &target.st) != 0) return true;
    target.kind = S_ISREG(target.st.st_mode)   ? Kind::kRegular
                  : S_ISDIR(target.st.st_mode) ? Kind::kFolder
                                               : Kind::kOther;
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A close that fails after a good write fails the write: its bytes may not
// have reached the disk.
bool CloseAfter(int fd, bool written) {
    const int error = errno;
    if (calls.close(fd) != 0) return false;
    errno = error;
    return written;
}

// Into a device or a pipe, as a shell's redirection writes: replacing it
// would leave a plain file where the device was, and a reader waiting.
bool WriteInto(const std::string& path, std::string_view bytes) {
    const int fd = calls.open(path.c_str(), O_WRONLY | O_NOCTTY, 0);
    return fd >= 0 && CloseAfter(fd, WriteAll(fd, bytes));
}

// A new file beside `target`, created only where nothing has its name, so
// that a link planted there isn't written through.
int CreateTemporary(const std::string& target, std::string& temp) {
    std::string name(target.size() + 64, '\0');
    for (int tried = 0; tried < kTemporaryNames; ++tried) {
        TemporaryName(target.c_str(), static_cast<unsigned long>(getpid()), tried, name.data(), name.size());
        temp = name.c_str();
        const int fd = calls.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The replaced file's owner and group, then its mode: in that order, as a
// change of owner clears the set-user-ID and set-group-ID bits. Only root
// may give a file away; anyone else is told when they aren't kept.
bool KeepOwnerAndMode(int fd, const struct stat& old, std::string& note) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && calls.fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (geteuid() == 0) return false;
        note = "the new file is owned by you, not by the old one's owner and group (" + SystemReason() + ")";
    }
    return calls.fchmod(fd, old.st_mode & 07777) == 0;
}

// `fd`, a FIFO opened without waiting, opened again to wait for its
// writer: without one yet it would read as empty. The same FIFO, or false
// with errno set; `fd` is then the one to close.
bool OpenWaiting(const std::string& path, const struct stat& st, int& fd) {
    const int waiting = calls.open(path.c_str(), O_RDONLY | O_NOCTTY, 0);
    if (waiting < 0) return false;
    struct stat now;
    if (fstat(waiting, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        calls.close(waiting);
        errno = ENXIO;  // another file took its name meanwhile
        return false;
    }
    calls.close(fd);
    fd = waiting;
    return true;
}

// Up to `most` bytes of `fd`, and one more to tell whether it goes on; the
// reason a read failed, or "". Only what was read counts: a file that
// shrinks meanwhile gives fewer.
std::string ReadUpTo(int fd, std::size_t most, std::string& bytes, bool& more) {
    char buffer[1 << 16];
    for (;;) {
        const std::size_t want = most - bytes.size() < sizeof buffer ? most - bytes.size() : sizeof buffer;
        const ssize_t got = calls.read(fd, buffer, want ? want : 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SystemReason();
        if (got == 0) return "";
        if (want == 0) {
            more = true;
            return "";
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

PosixCalls RealPosixCalls() { return {OpenFile, ::read, ::write, ::fchown, ::fchmod, ::fsync, ::close, ::rename}; }

PosixCalls& DoorPosixCalls() { return calls; }

std::string SystemReason() { return std::strerror(errno); }

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    identity.volume = static_cast<std::uint64_t>(st.st_dev);
    identity.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool ReadFromFile(const std::string& path, std::size_t most, std::size_t stream_most, std::string& bytes, bool& more,
                  bool& stream, std::string& error) {
    const std::string cannot = "cannot read " + path + ": ";
    bytes.clear();
    more = stream = false;
    // Not waiting, so that a device is told apart before it is read.
    int fd = calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) {
        error = cannot + SystemReason();
        return false;
    }
    struct stat st;
    std::string reason;
    if (fstat(fd, &st) != 0) {
        reason = SystemReason();
    } else if (S_ISDIR(st.st_mode)) {
        reason = kIsAFolder;
    } else if (S_ISFIFO(st.st_mode)) {
        stream = true;
        most = stream_most;
        // Its bytes come once: a second read would wait for a writer forever.
        const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        if (const std::string* earlier = ReadBefore(identity))
            reason = "a pipe this run read already as " + *earlier + ", whose bytes come once";
        else if (!OpenWaiting(path, st, fd))
            reason = SystemReason();
    } else if (!S_ISREG(st.st_mode)) {
        reason = "a device, not a file (send it to standard input as - instead)";
    }
    if (reason.empty()) {
        RememberInput({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, path);
        reason = ReadUpTo(fd, most, bytes, more);
    }
    calls.close(fd);
    if (reason.empty()) return true;
    error = cannot + reason;
    return false;
}

bool WriteToFile(const std::string& path, std::string_view bytes, std::string& error, std::string& note) {
    const std::string cannot = "cannot write " + path + ": ";
    Target target;
    std::string reason;
    if (!FindTarget(path, target, reason)) {
        error = cannot + reason;
        return false;
    }
    if (target.kind == Kind::kFolder) {
        error = cannot + kIsAFolder;
        return false;
    }
    // Also as root, and as the editor refuses it: the mode says no one may.
    if (target.kind != Kind::kMissing && (target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = cannot + "the file is read-only";
        return false;
    }
    if (!SparesInputs(path, error)) return false;
    if (target.kind == Kind::kOther) {
        if (WriteInto(target.path, bytes)) return true;
        error = cannot + SystemReason();
        return false;
    }
    // Beside the target, so the move stays on one file system.
    std::string temp;
    const int fd = CreateTemporary(target.path, temp);
    if (fd < 0) {
        error = cannot + SystemReason();
        return false;
    }
    const bool kept = target.kind == Kind::kMissing || KeepOwnerAndMode(fd, target.st, note);
    if (CloseAfter(fd, kept && WriteAll(fd, bytes) && calls.fsync(fd) == 0) &&
        calls.rename(temp.c_str(), target.path.c_str()) == 0)
        return true;
    error = cannot + SystemReason();
    std::remove(temp.c_str());
    return false;
}

// Two names of files yet to be made are one where their folders are.
bool NameOneFile(const std::string& a, const std::string& b) {
    FileIdentity ia, ib;
    const bool a_there = IdentityOfPath(a, ia), b_there = IdentityOfPath(b, ib);
    if (a_there || b_there) return a_there && b_there && ia == ib;
    auto place = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        char* resolved = realpath(folder.c_str(), nullptr);
        std::string full = resolved ? std::string(resolved) + "/" : folder;
        std::free(resolved);
        return full + path.substr(slash == std::string::npos ? 0 : slash + 1);
    };
    return place(a) == place(b);
}
