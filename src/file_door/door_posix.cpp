// The door's POSIX half.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "door.h"
#include "door_inputs.h"
#include "posix_calls.h"
#include "temporary_name.h"
#include "write_policy.h"

// As glibc words EISDIR, on every platform.
const char kFolderWords[] = "Is a directory";

namespace {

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

// `fd`, a FIFO opened without waiting, waited on until its writer has
// written or come and gone, then made to wait in its reads: read before a
// writer came, it would read as empty. Waiting on this open, not a second
// one, so that a writer that writes and leaves in between isn't missed.
// False with errno set.
bool WaitForWriter(int fd) {
    struct pollfd ready = {fd, POLLIN, 0};
    int got;
    while ((got = poll(&ready, 1, -1)) < 0 && errno == EINTR) {
    }
    const int flags = got < 0 ? -1 : fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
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

constexpr std::size_t kNameSize = PATH_MAX + 256;

// The longest last part of a name the folder of `path` takes.
std::size_t MostPart(const char* path) {
    const char* base = LastPart(path);
    std::string folder(path, static_cast<std::size_t>(base - path));
    const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : kLongestPart;
}

// The folder `path` is in, as a name to open: "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

bool CopyInto(const char* from, char* to) {
    const std::size_t length = std::strlen(from);
    if (length >= kNameSize) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(to, from, length + 1);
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

// Removes `name`, the reason of the failure before it kept.
void RemoveKeepingError(const char* name) {
    const int error = errno;
    calls.unlink(name);
    errno = error;
}

// What the write was not to keep, said as a note: the owner only root may
// give.
std::string note;

// The replaced file's owner and group, then its mode: in that order, as a
// change of owner clears the set-user-ID and set-group-ID bits. Only root
// may give a file away; anyone else is told when they aren't kept.
bool KeepOwnerAndMode(int fd, const struct stat& old, const char* what) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && calls.fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (geteuid() == 0) return false;
        note += std::string(note.empty() ? "" : "; ") + what +
                " is owned by you, not by the old one's owner and group (" + SystemReason() + ")";
    }
    return calls.fchmod(fd, old.st_mode & 07777) == 0;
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

// The highest N of the NAME.~N~ beside `target`, or 0 when there are none
// (or the folder can't be listed: the exclusive link still keeps every
// earlier one).
unsigned long HighestBackup(const char* target) {
    const char* base = LastPart(target);
    const std::size_t length = std::strlen(base);
    DIR* folder = opendir(FolderOf(target).c_str());
    if (!folder) return 0;
    unsigned long highest = 0;
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, base, length) != 0) continue;
        const unsigned long number = BackupNumber(entry->d_name + length);
        if (number > highest) highest = number;
    }
    closedir(folder);
    return highest;
}

// TARGET.~NUMBER~ into `backup`; false, as ENAMETOOLONG, where the folder
// takes no name that long.
bool NumberedName(const char* target, unsigned long number, char* backup) {
    if (!BackupName(target, number, backup, kNameSize) || std::strlen(LastPart(backup)) > MostPart(target)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// The primitives of the write policy (write_policy.h) on POSIX, each
// through the call table. Each returns false with errno set.
struct PosixSystem {
    using Char = char;
    using File = int;
    static constexpr std::size_t kNameSize = ::kNameSize;
    struct Target {
        TargetKind kind = TargetKind::kMissing;
        bool read_only = false;
        struct stat st {};
    };

    static PolicyOutcome refusal;
    static std::string dead_link;  // why a link leads nowhere, said with what it points to

    static PolicyOutcome ResolveRefusal() { return refusal; }

    // Where a write to `path` lands, into `name`: the file a link leads to,
    // so that it is replaced, not the link; the name as given when nothing
    // is there (or can be seen), where the system says why it can't be
    // written. False for a link that leads nowhere or in a loop.
    static bool Resolve(const char* path, Target& target, char* name) {
        refusal = PolicyOutcome::kFailed;
        if (!CopyInto(path, name)) return false;
        struct stat st;
        if (lstat(path, &st) != 0) return true;
        if (char* resolved = realpath(path, nullptr)) {
            const bool copied = CopyInto(resolved, name);
            std::free(resolved);
            if (!copied) return false;
        } else if (S_ISLNK(st.st_mode) && stat(path, &target.st) == 0 && !S_ISREG(target.st.st_mode) &&
                   !S_ISDIR(target.st.st_mode)) {
            // A pipe by name, as >(...) and /dev/fd/N give: the link names
            // no file, but opening it opens the pipe.
            target.kind = TargetKind::kOther;
            return true;
        } else if (S_ISLNK(st.st_mode)) {
            refusal = errno == ELOOP ? PolicyOutcome::kLinkInALoop : PolicyOutcome::kLinkToNowhere;
            dead_link = DeadLinkReason(path);
            return false;
        }
        if (stat(name, &target.st) != 0) return true;
        target.kind = S_ISREG(target.st.st_mode)   ? TargetKind::kRegular
                      : S_ISDIR(target.st.st_mode) ? TargetKind::kFolder
                                                   : TargetKind::kOther;
        // Also as root, and as the editor refuses it: the mode says no one may.
        target.read_only = (target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        return true;
    }

    static bool HoldsBytes(const char* name, const Target& target, const void* bytes, std::size_t size) {
        if (static_cast<std::size_t>(target.st.st_size) != size) return false;
        // Read without touching its access time, which a backup keeps, where
        // the system lets us.
        int fd = calls.open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NOATIME, 0);
        if (fd < 0 && errno == EPERM) fd = calls.open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0) return false;
        std::string now;
        bool more = false;
        const bool read = ReadUpTo(fd, size, now, more).empty();
        calls.close(fd);
        return read && !more && now.size() == size && std::memcmp(now.data(), bytes, size) == 0;
    }

    // Each file beside `name` that a write to it makes, but this run's, to
    // `each` with its run's process id and whether it is an old file kept
    // aside; listed first, as `each` may remove or rename it.
    static void ForEachLeftover(const char* name, void* context,
                                void (*each)(void*, const char*, unsigned long, bool)) {
        const char* base = LastPart(name);
        const std::size_t most = MostPart(name);
        std::vector<std::string> found;
        DIR* listing = opendir(FolderOf(name).c_str());
        if (!listing) return;
        while (const dirent* entry = readdir(listing)) {
            const unsigned long pid = LeftoverPid(entry->d_name, base, most);
            if (pid != 0 && pid != static_cast<unsigned long>(getpid())) found.push_back(entry->d_name);
        }
        closedir(listing);
        for (const std::string& entry : found) {
            bool aside = false;
            const unsigned long pid = LeftoverPid(entry.c_str(), base, most, &aside);
            each(context, (std::string(name, static_cast<std::size_t>(base - name)) + entry).c_str(), pid, aside);
        }
    }

    static bool RunGone(unsigned long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

    // Whether `a` and `b` are one file, or a copy of it: the same size and
    // modification time (a copy keeps its times, a replace makes a new file).
    static bool SameFile(const char* a, const char* b) {
        struct stat sa, sb;
        if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
        if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
        return sa.st_size == sb.st_size && sa.st_mtim.tv_sec == sb.st_mtim.tv_sec &&
               sa.st_mtim.tv_nsec == sb.st_mtim.tv_nsec;
    }

    // Whether `aside` is the highest backup of `target` already, under
    // another name; `scratch` takes that backup's name.
    static bool Numbered(const char* aside, const char* target, char* scratch) {
        const unsigned long highest = ::HighestBackup(target);
        struct stat sa, sb;
        return highest > 0 && NumberedName(target, highest, scratch) && stat(aside, &sa) == 0 &&
               stat(scratch, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }

    static unsigned long HighestBackup(const char* target, char*) { return ::HighestBackup(target); }

    static bool RemoveName(const char* name) { return calls.unlink(name) == 0; }

    // Try `tried` of the names of a new file beside `target`, or of the old
    // file kept `aside`.
    static bool NameBeside(const char* target, int tried, bool aside, char* name) {
        if (TemporaryName(target, static_cast<unsigned long>(getpid()), tried, MostPart(target), name, kNameSize,
                          aside))
            return true;
        errno = ENAMETOOLONG;
        return false;
    }

    // Whether the last call failed as the name was taken.
    static bool Taken() { return errno == EEXIST; }

    // A new file, created only where nothing has its name, so that a link
    // planted there isn't written through; its owner's alone until it is
    // whole.
    static bool CreateTemporary(const char* temp, int& fd) {
        fd = calls.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        return fd >= 0;
    }

    static bool Write(int fd, const void* bytes, std::size_t size) {
        return WriteAll(fd, std::string_view(static_cast<const char*>(bytes), size));
    }

    // The replaced file's mode and owner; a new file's mode as the umask
    // gives it.
    static bool TakeAttributes(int fd, const char*, const Target& target) {
        if (target.kind == TargetKind::kRegular) return KeepOwnerAndMode(fd, target.st, "the new file");
        const mode_t mask = umask(0);
        umask(mask);
        return calls.fchmod(fd, 0666 & ~mask) == 0;
    }

    static bool Flush(int fd) { return calls.fsync(fd) == 0; }
    static bool Close(int fd, bool written) { return CloseAfter(fd, written); }
    static void Remove(const char* name) { RemoveKeepingError(name); }
    static void CopyName(const char* from, char* to) { CopyInto(from, to); }

    // Into a device or a pipe, as a shell's redirection writes: replacing it
    // would leave a plain file where the device was, and a reader waiting.
    static bool WriteInto(const char* name, const void* bytes, std::size_t size) {
        const int fd = calls.open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
        return fd >= 0 && CloseAfter(fd, Write(fd, bytes, size));
    }

    // The number the backup is to take, after the highest there, in
    // `backup`; false where its name wouldn't fit.
    static bool FirstNumber(const char* target, char* backup, unsigned long& number) {
        number = ::HighestBackup(target) + 1;
        return NumberedName(target, number, backup);
    }

    // The old file under the name `aside` beside it, a hard link where the
    // system makes one (the same bytes, mode and times), else a copy of
    // them, flushed.
    static bool KeepAside(const char* target, const Target& facts, const char* aside) {
        if (calls.link(target, aside) == 0) return true;
        if (errno == EEXIST || !LinkNotMade(errno)) return false;
        const int copied = CopyAside(target, facts, aside);
        if (copied < 0) errno = EEXIST;
        return copied == 1;
    }

    static bool Replace(const char* temp, const char* target, const Target&) { return calls.rename(temp, target) == 0; }

    // The backup kept aside given its number: linked exclusively, so that no
    // earlier backup is replaced, then its temporary name removed. Where the
    // file system has no links, renamed where nothing has the name.
    static bool Number(const char* aside, const char* target, char* backup, unsigned long number) {
        for (int tried = 0; tried < kBackupNames; ++tried, ++number) {
            if (!NumberedName(target, number, backup)) return false;
            // The old contents have their number; a temporary name left
            // behind is swept by a later write.
            if (calls.link(aside, backup) == 0) {
                calls.unlink(aside);
                return true;
            }
            if (errno == EEXIST) continue;
            if (!LinkNotMade(errno)) return false;
            struct stat st;
            if (lstat(backup, &st) == 0) continue;
            return calls.rename(aside, backup) == 0;
        }
        errno = EEXIST;
        return false;
    }

    // The folder's new entries to the disk. A file system that can't sync a
    // folder (EINVAL) has nothing more to give.
    static bool SyncFolder(const char* target) {
        const int fd = calls.open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool synced = calls.fsync(fd) == 0 || errno == EINVAL;
        return CloseAfter(fd, synced);
    }

    // What the dry run checks in place of each step that would make a file:
    // the folder takes a new file, the names fit, and the rename would be
    // allowed (a sticky folder lets only the owners replace a file).
    static bool CouldCreate(const char* temp, int& fd) {
        fd = -1;
        return faccessat(AT_FDCWD, FolderOf(temp).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    }

    static bool CouldReplace(const char*, const char* target, const Target& facts) {
        if (std::strlen(LastPart(target)) > MostPart(target)) {
            errno = ENAMETOOLONG;
            return false;
        }
        struct stat folder;
        if (facts.kind != TargetKind::kRegular || geteuid() == 0 || stat(FolderOf(target).c_str(), &folder) != 0)
            return true;
        if ((folder.st_mode & S_ISVTX) && geteuid() != folder.st_uid && geteuid() != facts.st.st_uid) {
            errno = EPERM;
            return false;
        }
        return true;
    }

    // The old file copied to `aside`, a name nothing has: -1 when something
    // took it meanwhile, 0 on failure (the copy removed), 1 when made and
    // flushed. Its owner's alone until its mode is the old file's.
    static int CopyAside(const char* target, const Target& facts, const char* aside) {
        const int from = calls.open(target, O_RDONLY | O_NOCTTY | O_CLOEXEC, 0);
        if (from < 0) return 0;
        const int to = calls.open(aside, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (to < 0) {
            const int error = errno;
            calls.close(from);
            errno = error;
            return error == EEXIST ? -1 : 0;
        }
        const struct timespec times[2] = {facts.st.st_atim, facts.st.st_mtim};
        const bool copied = CopyBytes(from, to) && KeepOwnerAndMode(to, facts.st, "the backup") &&
                            calls.futimens(to, times) == 0 && calls.fsync(to) == 0;
        const int error = errno;
        calls.close(from);
        errno = error;
        if (CloseAfter(to, copied)) return 1;
        RemoveKeepingError(aside);
        return 0;
    }
};

PolicyOutcome PosixSystem::refusal = PolicyOutcome::kFailed;
std::string PosixSystem::dead_link;

// What a write's callbacks need: the path as given and what they say.
struct Call {
    const std::string& path;
    std::string refused;
    WriteDone& done;
};

bool SparesThem(void* context, const char*) {
    Call& call = *static_cast<Call*>(context);
    return SparesInputs(call.path, call.refused);
}

void SayLeftover(void* context, const char* name, LeftoverFate fate, const char* backup) {
    static_cast<Call*>(context)->done.leftovers.push_back(LeftoverLine(name, fate, backup));
}

// The outcome of the policy in words: true for a write done (or not
// needed), else false with `error`.
bool Said(PolicyOutcome outcome, const std::string& path, const PolicyNames<char, kNameSize>& names, Call& call,
          std::string& error) {
    WriteDone& done = call.done;
    if (outcome == PolicyOutcome::kWritten) {
        done.note = note;
        struct stat st;
        const bool through_link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (names.backup[0]) done.backup = BackupShown(path, through_link, names.target, names.backup);
        return true;
    }
    done.unchanged = outcome == PolicyOutcome::kUnchanged;
    if (done.unchanged) return true;
    error = WriteFailure(outcome, path, SystemReason(), names.backup, PosixSystem::dead_link, call.refused);
    return false;
}

}  // namespace

PosixCalls RealPosixCalls() {
    return {OpenFile, ::read,   ::write, ::fchown, ::fchmod,   ::fsync,
            ::close,  ::rename, ::link,  ::unlink, ::futimens, ::flock};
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

void RememberStandardInput() {
    struct stat st;
    if (fstat(0, &st) == 0 && S_ISREG(st.st_mode))
        RememberInput({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, "standard input");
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
        reason = kFolderWords;
    } else if (S_ISFIFO(st.st_mode)) {
        stream = true;
        most = stream_most;
        // Its bytes come once: a second read would wait for a writer forever.
        const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        if (const std::string* earlier = ReadBefore(identity))
            reason = "a pipe this run read already as " + *earlier + ", whose bytes come once";
        else if (!WaitForWriter(fd))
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

bool ReadTargetHead(const std::string& path, std::size_t most, std::string& head) {
    head.clear();
    int fd = calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) return false;
    struct stat st;
    bool more = false;
    const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadUpTo(fd, most, head, more).empty();
    calls.close(fd);
    return read;
}

bool WouldWrite(const std::string& path, std::string_view bytes, bool& replaces, WriteDone& done, std::string& error) {
    const PolicyRequest<char> request = {bytes.data(), bytes.size(), true,   KeepsBackups(),
                                         nullptr,      SparesThem,   nullptr};
    Call call{path, "", done};
    PolicyRequest<char> asked = request;
    asked.context = &call;
    PolicyNames<char, kNameSize> names;
    note.clear();
    const PolicyOutcome outcome = WriteByPolicy<DryRun<PosixSystem>>(path.c_str(), asked, names);
    replaces = names.kind == TargetKind::kRegular && outcome == PolicyOutcome::kWritten;
    done.creates = names.kind == TargetKind::kMissing && outcome == PolicyOutcome::kWritten;
    const bool would = Said(outcome, path, names, call, error);
    done.backup.clear();  // a dry run keeps none
    return would;
}

// Two names are one file when they name one entry of one folder, told by
// the folder's identity and the entry's name, so that another run's
// replace between two looks can't part them; else when they lead to one
// file, through links; names of files yet to be made only by the first.
bool NameOneFile(const std::string& a, const std::string& b) {
    const char* part_a = LastPart(a.c_str());
    const char* part_b = LastPart(b.c_str());
    struct stat fa, fb;
    if (std::strcmp(part_a, part_b) == 0 && stat(FolderOf(a).c_str(), &fa) == 0 &&
        stat(FolderOf(b).c_str(), &fb) == 0 && fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino)
        return true;
    FileIdentity ia, ib;
    return IdentityOfPath(a, ia) && IdentityOfPath(b, ib) && ia == ib;
}

bool WriteToFile(const std::string& path, std::string_view bytes, WriteDone& done, std::string& error) {
    Call call{path, "", done};
    const PolicyRequest<char> request = {bytes.data(), bytes.size(), true,       KeepsBackups(),
                                         &call,        SparesThem,   SayLeftover};
    PolicyNames<char, kNameSize> names;
    note.clear();
    return Said(WriteByPolicy<PosixSystem>(path.c_str(), request, names), path, names, call, error);
}
