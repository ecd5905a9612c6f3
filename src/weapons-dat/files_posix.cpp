// The POSIX half of the file layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_system.h"
#include "files.h"

namespace file_system {

namespace {

Kind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return Kind::kRegular;
    if (S_ISDIR(mode)) return Kind::kFolder;
    return Kind::kOther;
}

// Why a link leads nowhere, said with what it points to.
std::string DeadLinkReason(const std::string& path) {
    if (errno == ELOOP) return kLinkInALoop;
    const int reason = errno;
    char to[4096];
    const ssize_t length = readlink(path.c_str(), to, sizeof to - 1);
    if (reason != ENOENT || length < 0) return kLinkToNowhere + std::string(" (") + strerror(reason) + ")";
    return "a symbolic link to " + std::string(to, static_cast<std::size_t>(length)) + ", which doesn't exist";
}

}  // namespace

bool FindTarget(const std::string& path, Target& target, std::string& reason) {
    target = {path, Kind::kMissing, false};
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
    if (stat(target.path.c_str(), &st) != 0) return true;
    target.kind = KindOf(st.st_mode);
    target.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return true;
}

bool Facts(int fd, FileFacts& facts) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    facts = {S_ISREG(st.st_mode), S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
    return true;
}

int Open(const std::string& path, int flags, int mode) { return open(path.c_str(), flags | O_NOCTTY, mode); }

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Remove(const std::string& path) { std::remove(path.c_str()); }

int FlushToDisk(int fd) { return fsync(fd); }

int KeepMode(int fd, const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return 0;
    return fchmod(fd, st.st_mode & 07777);
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

bool ReaderGone() { return errno == EPIPE; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool MoveOver(const std::string& temp, const std::string& target, const std::string& shown, std::string& error) {
    if (std::rename(temp.c_str(), target.c_str()) == 0) return true;
    error = "cannot write " + shown + ": " + SystemReason();
    Remove(temp);
    return false;
}

}  // namespace file_system
