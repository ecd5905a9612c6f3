#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

namespace {

struct FileFacts {
    bool regular;
    bool directory;
    std::uint64_t size;
};

#ifdef _WIN32
int FlushToDisk(int fd) { return _commit(fd); }

bool Facts(int fd, FileFacts& facts) {
    struct _stati64 st;  // its size is 64-bit in the 32-bit build too
    if (_fstati64(fd, &st) != 0) return false;
    facts = {(st.st_mode & _S_IFMT) == _S_IFREG, (st.st_mode & _S_IFMT) == _S_IFDIR,
             static_cast<std::uint64_t>(st.st_size)};
    return true;
}

std::string LastErrorText() {
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                                  0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
        text[--length] = '\0';
    return text;
}

// "\\?\C:\x" as "C:\x", "\\?\UNC\server\x" as "\\server\x".
std::string WithoutLongPrefix(const std::string& path) {
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + path.substr(7);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The full path of the file a link points to, so that it, not the link, is
// replaced; ReplaceFileA under Wine also refuses a name without a folder.
std::string FinalPath(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    char full[MAX_PATH];
    if (file != INVALID_HANDLE_VALUE) {
        DWORD length = GetFinalPathNameByHandleA(file, full, sizeof full, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        CloseHandle(file);
        if (length > 0 && length < sizeof full) return WithoutLongPrefix(std::string(full, length));
    }
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

int KeepMode(int, const std::string&) { return 0; }

// ReplaceFileA keeps an existing file's attributes, ACL and creation time;
// rename() would refuse to replace it. Not for a folder: Wine's would move
// the folder aside.
bool MoveOver(const std::string& from, const std::string& to, std::string& reason) {
    const DWORD attributes = GetFileAttributesA(to.c_str());
    const bool file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (file ? ReplaceFileA(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
             : MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = LastErrorText();
    return false;
}
#else
int FlushToDisk(int fd) { return fsync(fd); }

bool Facts(int fd, FileFacts& facts) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    facts = {S_ISREG(st.st_mode), S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
    return true;
}

// The file a link points to, so that it, not the link, is replaced, and the
// temporary file is made beside it, on its file system. A path that doesn't
// exist yet is written as given.
std::string FinalPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string final_path = resolved;
    std::free(resolved);
    return final_path;
}

// The new file gets the permission bits of the one it replaces.
int KeepMode(int fd, const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return 0;
    return fchmod(fd, st.st_mode & 07777);
}

bool MoveOver(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = SystemReason();
    return false;
}
#endif

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto written = write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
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

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string SystemReason() { return std::strerror(errno); }

bool ReadFileHead(const std::string& path, std::size_t keep, std::string& head, std::uint64_t& length,
                  std::string& error) {
    if (path == "-") return ReadStandardInput(keep, head, length, error);
    // Not blocking, so that a FIFO nobody writes to is refused, not waited on.
    int fd = open(path.c_str(), O_RDONLY | O_BINARY | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read " + path + ": " + SystemReason();
        return false;
    }
    FileFacts facts{};
    bool read = Facts(fd, facts);
    if (!read) {
        error = "cannot read " + path + ": " + SystemReason();
    } else if (facts.directory) {
        read = false;
        error = "cannot read " + path + ": " + std::strerror(EISDIR);
    } else if (!facts.regular) {
        read = false;
        error = "cannot read " + path + ": a device or a pipe, not a file (send it to standard input as - instead)";
    } else if (!ReadUpTo(fd, keep, head)) {
        read = false;
        error = "cannot read " + path + ": " + SystemReason();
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
    const std::string target = FinalPath(path);
    // Beside the target, so the move stays on one file system.
    const std::string temp = target + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    if (fd < 0) {
        error = "cannot write " + path + ": " + SystemReason();
        return false;
    }
    std::string reason;
    bool written = KeepMode(fd, target) == 0 && WriteAll(fd, bytes) && FlushToDisk(fd) == 0;
    if (!written) reason = SystemReason();
    if (close(fd) != 0 && written) {
        written = false;
        reason = SystemReason();
    }
    if (written && MoveOver(temp, target, reason)) return true;
    std::remove(temp.c_str());
    error = "cannot write " + path + ": " + reason;
    return false;
}
