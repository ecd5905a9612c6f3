#include "files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_system.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

using file_system::Kind;

namespace {

// As glibc words EISDIR, on every platform: Windows' C library refuses to
// open a folder with "Permission denied".
const char kIsAFolder[] = "Is a directory";

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto written = write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Up to `most` bytes from `fd` into `bytes`, fewer at its end.
bool ReadUpTo(int fd, std::size_t most, std::string& bytes) {
    bytes.clear();
    char buffer[4096];
    while (bytes.size() < most) {
        const std::size_t want = most - bytes.size() < sizeof buffer ? most - bytes.size() : sizeof buffer;
        auto got = read(fd, buffer, static_cast<unsigned>(want));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool ReadStandardInput(std::size_t keep, std::string& head, std::uint64_t& length, std::string& error) {
    if (!ReadUpTo(0, kReadLimit + 1, head)) {
        error = "cannot read standard input: " + SystemReason();
        return false;
    }
    if (head.size() > kReadLimit) {
        error = "cannot read standard input: more than " + std::to_string(kReadLimit) +
                " bytes, more than a Weapons.dat or a CSV of it needs (give a bigger file by its name)";
        return false;
    }
    length = head.size();
    if (head.size() > keep) head.resize(keep);
    return true;
}

// Into a device or a pipe, as a shell's redirection writes: replacing it
// would leave a plain file where the device was, and a reader waiting.
bool WriteInto(const std::string& path, std::string_view bytes, std::string& reason) {
    int fd = file_system::Open(path, O_WRONLY | O_BINARY);
    if (fd < 0) {
        reason = SystemReason();
        return false;
    }
    bool written = WriteAll(fd, bytes);
    if (!written) reason = SystemReason();
    if (close(fd) != 0 && written) {
        written = false;
        reason = SystemReason();
    }
    return written;
}

// A new file beside `target`, opened only if nothing has its name, so that a
// link planted there isn't written through. Another name is tried when one
// is taken.
int CreateTemporary(const std::string& target, std::string& temp) {
    constexpr int kNames = 10;
    int fd = -1;
    for (int tried = 0; fd < 0 && tried < kNames; ++tried) {
        temp = target + "." + std::to_string(file_system::ProcessId()) + (tried ? "-" + std::to_string(tried) : "") +
               ".tmp";
        fd = file_system::Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// What a write to standard output that failed leads to: its reader gone,
// the run ends there without a word, as SIGPIPE ends it on Linux; else
// `error` says why.
std::string StandardOutputFailed() {
    if (file_system::ReaderGone()) std::exit(kReaderGoneStatus);
    return "cannot write standard output: " + SystemReason();
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

bool IsSameFile(const std::string& a, const std::string& b) {
    return a != "-" && b != "-" && !a.empty() && !b.empty() && file_system::SameFile(a, b);
}

std::string SystemReason() { return std::strerror(errno); }

bool ReadFileHead(const std::string& path, std::size_t keep, std::string& head, std::uint64_t& length,
                  std::string& error) {
    if (path == "-") return ReadStandardInput(keep, head, length, error);
    const std::string cannot = "cannot read " + path + ": ";
    // Not blocking, so that a FIFO nobody writes to is refused, not waited on.
    int fd = file_system::Open(path, O_RDONLY | O_BINARY | O_NONBLOCK);
    if (fd < 0) {
        error = cannot + (file_system::IsFolder(path) ? kIsAFolder : SystemReason());
        return false;
    }
    file_system::FileFacts facts{};
    bool read = file_system::Facts(fd, facts);
    if (!read) {
        error = cannot + SystemReason();
    } else if (facts.folder) {
        read = false;
        error = cannot + kIsAFolder;
    } else if (!facts.regular) {
        read = false;
        error = cannot + "a device or a pipe, not a file (send it to standard input as - instead)";
    } else if (!ReadUpTo(fd, keep, head)) {
        read = false;
        error = cannot + SystemReason();
    }
    length = facts.size;
    close(fd);
    return read;
}

bool ReadSmallFile(const std::string& path, std::string& bytes, std::string& error) {
    std::uint64_t length = 0;
    if (!ReadFileHead(path, kReadLimit, bytes, length, error)) return false;
    if (length <= kReadLimit) return true;
    error = "cannot read " + path + ": " + std::to_string(length) + " bytes, more than the " +
            std::to_string(kReadLimit) + " a CSV of the weapon table needs";
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string cannot = "cannot write " + path + ": ";
    file_system::Target target;
    std::string reason;
    if (!file_system::FindTarget(path, target, reason)) {
        error = cannot + reason;
        return false;
    }
    if (target.kind == Kind::kFolder) {
        error = cannot + kIsAFolder;
        return false;
    }
    // Also as root, and as the editor refuses it: the mode says no.
    if (target.read_only) {
        error = cannot + "the file is read-only";
        return false;
    }
    if (target.kind == Kind::kOther) {
        if (WriteInto(target.path, bytes, reason)) return true;
        error = cannot + reason;
        return false;
    }
    // Beside the target, so the move stays on one file system.
    std::string temp;
    int fd = CreateTemporary(target.path, temp);
    if (fd < 0) {
        error = cannot + SystemReason();
        return false;
    }
    bool written =
        file_system::KeepMode(fd, target.path) == 0 && WriteAll(fd, bytes) && file_system::FlushToDisk(fd) == 0;
    if (!written) reason = SystemReason();
    if (close(fd) != 0 && written) {
        written = false;
        reason = SystemReason();
    }
    if (written) return file_system::MoveOver(temp, target.path, path, error);
    file_system::Remove(temp);
    error = cannot + reason;
    return false;
}

bool WriteStandardOutput(std::string_view bytes, bool binary, std::string& error) {
    if (binary && file_system::StandardOutputIsTerminal()) {
        error =
            "standard output is a terminal: a Weapons.dat isn't written to one (give -o FILE.dat, or send it on with "
            "> FILE.dat or |)";
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
    error = StandardOutputFailed();
    return false;
}

bool StandardOutputDone(std::string& error) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    error = StandardOutputFailed();
    return false;
}
