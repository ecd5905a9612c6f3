// The door's POSIX half.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
bool KeepOwnerAndMode(int fd, const struct stat& old, const char* what, std::string& note) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && calls.fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (geteuid() == 0) return false;
        note += std::string(note.empty() ? "" : "; ") + what +
                " is owned by you, not by the old one's owner and group (" + SystemReason() + ")";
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

// The folder `path` is in, as a name to open: "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The highest N of the NAME.~N~ beside `target`, or 0 when there are none
// (or the folder can't be listed: the exclusive create still keeps every
// earlier one).
unsigned long HighestBackup(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* folder = opendir(FolderOf(target).c_str());
    if (!folder) return 0;
    unsigned long highest = 0;
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, base.c_str(), base.size()) != 0) continue;
        const unsigned long number = BackupNumber(entry->d_name + base.size());
        if (number > highest) highest = number;
    }
    closedir(folder);
    return highest;
}

// Where a file system has no hard links, or this file can't have another
// (too many, or another user's under protected_hardlinks): a copy instead.
bool LinkNotMade(int error) {
    return error == EPERM || error == EMLINK || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS;
}

// Every byte of `from` onto `to`.
bool CopyBytes(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = calls.read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
    }
}

// The old file copied to `backup`, a name nothing has: -1 when something
// took it meanwhile, 0 on failure (the copy removed), 1 when made. Private
// until its mode is the old file's.
int CopyToBackup(const Target& target, const std::string& backup, std::string& note) {
    const int from = calls.open(target.path.c_str(), O_RDONLY | O_NOCTTY, 0);
    if (from < 0) return 0;
    const int to = calls.open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
    if (to < 0) {
        const int error = errno;
        calls.close(from);
        errno = error;
        return error == EEXIST ? -1 : 0;
    }
    const struct timespec times[2] = {target.st.st_atim, target.st.st_mtim};
    const bool copied = CopyBytes(from, to) && KeepOwnerAndMode(to, target.st, "the backup", note) &&
                        calls.futimens(to, times) == 0 && calls.fsync(to) == 0;
    const int error = errno;
    calls.close(from);
    errno = error;
    if (CloseAfter(to, copied)) return 1;
    const int failed = errno;
    ::unlink(backup.c_str());
    errno = failed;
    return 0;
}

// The old file at `target` kept as the next NAME.~N~, trying the number
// after while another appears; false with errno set.
bool KeepOldFile(const Target& target, std::string& backup, std::string& note) {
    std::string name(target.path.size() + 32, '\0');
    unsigned long number = HighestBackup(target.path);
    for (int tried = 0; tried < kBackupNames; ++tried) {
        if (!BackupName(target.path.c_str(), ++number, name.data(), name.size())) {
            errno = ENAMETOOLONG;
            return false;
        }
        backup = name.c_str();
        if (calls.link(target.path.c_str(), backup.c_str()) == 0) return true;
        if (errno == EEXIST) continue;
        if (!LinkNotMade(errno)) return false;
        const int copied = CopyToBackup(target, backup, note);
        if (copied >= 0) return copied == 1;
    }
    errno = EEXIST;
    return false;
}

// Why `target` isn't written, as WriteToFile says it; "" when it may be.
std::string Refusal(const std::string& path, Target& target) {
    const std::string cannot = "cannot write " + path + ": ";
    std::string reason;
    if (!FindTarget(path, target, reason)) return cannot + reason;
    if (target.kind == Kind::kFolder) return cannot + kIsAFolder;
    // Also as root, and as the editor refuses it: the mode says no one may.
    if (target.kind != Kind::kMissing && (target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return cannot + "the file is read-only";
    std::string error;
    SparesInputs(path, error);
    return error;
}

}  // namespace

PosixCalls RealPosixCalls() {
    return {OpenFile, ::read, ::write, ::fchown, ::fchmod, ::fsync, ::close, ::rename, ::link, ::unlink, ::futimens, ::flock};
}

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

namespace {
bool OldWrite(const std::string& path, std::string_view bytes, std::string& error, std::string& note) {
    Target target;
    error = Refusal(path, target);
    if (!error.empty()) return false;
    const std::string cannot = "cannot write " + path + ": ";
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
    const bool kept = target.kind == Kind::kMissing || KeepOwnerAndMode(fd, target.st, "the new file", note);
    const bool written = CloseAfter(fd, kept && WriteAll(fd, bytes) && calls.fsync(fd) == 0);
    // The backup last before the move, so that a write that fails short of
    // it has none to take back.
    std::string backup;
    const bool backs_up = written && target.kind == Kind::kRegular && KeepsBackups();
    if (backs_up && !KeepOldFile(target, backup, note)) {
        error = cannot + "the backup " + backup + " can't be made (" + SystemReason() + ")";
        std::remove(temp.c_str());
        return false;
    }
    if (written && calls.rename(temp.c_str(), target.path.c_str()) == 0) return true;
    error = cannot + SystemReason();
    if (backs_up) ::unlink(backup.c_str());
    std::remove(temp.c_str());
    return false;
}

}  // namespace

bool WouldWrite(const std::string& path, std::string_view, bool& replaces, WriteDone&, std::string& error) {
    Target target;
    error = Refusal(path, target);
    replaces = error.empty() && target.kind == Kind::kRegular;
    if (!error.empty() || target.kind == Kind::kOther) return error.empty();
    // Where the new file would be made.
    if (access(FolderOf(target.path).c_str(), W_OK | X_OK) == 0) return true;
    error = "cannot write " + path + ": " + SystemReason();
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

bool WriteToFile(const std::string& path, std::string_view bytes, WriteDone& done, std::string& error) {
    return OldWrite(path, bytes, error, done.note);
}
