#include "files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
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

namespace {

#ifdef _WIN32
int FlushToDisk(int fd) { return _commit(fd); }

// rename() on Windows refuses to replace an existing file.
bool MoveOver(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                                  0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
        text[--length] = '\0';
    reason = text;
    return false;
}
#else
int FlushToDisk(int fd) { return fsync(fd); }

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

}  // namespace

std::string SystemReason() { return std::strerror(errno); }

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path + ": " + SystemReason();
        return false;
    }
    bytes.clear();
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    bool read = !std::ferror(file);
    if (!read) error = "cannot read " + path + ": " + SystemReason();
    std::fclose(file);
    return read;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    // Beside the target, so the move stays on one file system.
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    if (fd < 0) {
        error = "cannot write " + path + ": " + SystemReason();
        return false;
    }
    std::string reason;
    bool written = WriteAll(fd, bytes) && FlushToDisk(fd) == 0;
    if (!written) reason = SystemReason();
    if (close(fd) != 0 && written) {
        written = false;
        reason = SystemReason();
    }
    if (written && MoveOver(temp, path, reason)) return true;
    std::remove(temp.c_str());
    error = "cannot write " + path + ": " + reason;
    return false;
}
