// The file calls over the host's file system, with Windows' rules where the
// two differ: a file without its owner's write bit is read-only, and neither
// replaced nor overwritten (even for root, whom the host would let).
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "headless_state.h"

using headless::internal::Current;
using headless::internal::Log;

namespace {

BOOL FailWith(DWORD error) {
    Current().last_error = error;
    return FALSE;
}

HANDLE NoHandle(DWORD error) {
    Current().last_error = error;
    return INVALID_HANDLE_VALUE;
}

DWORD ErrorOf(int errno_value) {
    switch (errno_value) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    default: return ERROR_ACCESS_DENIED;
    }
}

bool IsReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

}  // namespace

DWORD GetLastError() { return Current().last_error; }
void SetLastError(DWORD error) { Current().last_error = error; }

// Only existing files are opened, and no other program holds them, so share
// modes never refuse; a folder is refused, as without backup semantics.
HANDLE CreateFileA(LPCSTR path, DWORD, DWORD, LPVOID, DWORD disposition, DWORD, HANDLE) {
    Log("CreateFileA");
    if (disposition != OPEN_EXISTING) return NoHandle(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::stat(path, &st) != 0) return NoHandle(ErrorOf(errno));
    if (S_ISDIR(st.st_mode)) return NoHandle(ERROR_ACCESS_DENIED);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return NoHandle(ErrorOf(errno));
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd) + 1);  // never null nor INVALID_HANDLE_VALUE
}

BOOL CloseHandle(HANDLE handle) {
    Log("CloseHandle");
    INT_PTR fd = reinterpret_cast<INT_PTR>(handle) - 1;
    return fd >= 0 && ::close(static_cast<int>(fd)) == 0 ? TRUE : FailWith(ERROR_INVALID_PARAMETER);
}

// The host's name for the open file, links resolved, as the kernel keeps it;
// no volume prefix, as the host has no drives. Too small a buffer gets the
// size it needs, its NUL counted.
DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD) {
    Log("GetFinalPathNameByHandleA");
    const std::string link = "/proc/self/fd/" + std::to_string(reinterpret_cast<INT_PTR>(file) - 1);
    char found[4096];
    const ssize_t length = ::readlink(link.c_str(), found, sizeof found);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof found) return FailWith(ERROR_INVALID_PARAMETER);
    if (static_cast<DWORD>(length) >= size) return static_cast<DWORD>(length) + 1;
    std::memcpy(path, found, static_cast<std::size_t>(length));
    path[length] = '\0';
    return static_cast<DWORD>(length);
}

// With unique 0: PREFIX (its first three characters) and four hex digits
// from the clock, counted up past names taken, then ".TMP"; the file is
// created empty and the number returned.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR name) {
    Log("GetTempFileNameA");
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    base += std::string(prefix).substr(0, 3);
    UINT number = unique ? unique & 0xFFFF : static_cast<UINT>(std::time(nullptr)) & 0xFFFF;
    for (int tries = 0; tries < 0x10000; ++tries, number = (number + 1) & 0xFFFF) {
        if (number == 0) continue;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%X", number);
        std::string path = base + digits + ".TMP";
        if (path.size() + 1 > 260) return FailWith(ERROR_INVALID_PARAMETER);
        if (unique) {
            std::memcpy(name, path.c_str(), path.size() + 1);
            return number;
        }
        int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(name, path.c_str(), path.size() + 1);
            return number;
        }
        if (errno != EEXIST) return FailWith(ErrorOf(errno));
    }
    return FailWith(ERROR_ALREADY_EXISTS);
}

BOOL DeleteFileA(LPCSTR path) {
    Log("DeleteFileA");
    struct stat st;
    if (::lstat(path, &st) != 0) return FailWith(ErrorOf(errno));
    if (IsReadOnly(st) || S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    return ::unlink(path) == 0 ? TRUE : FailWith(ErrorOf(errno));
}

// WRITE_THROUGH: back only once the new name is on the disk.
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
    Log("MoveFileExA");
    struct stat st;
    if (::stat(existing, &st) != 0) return FailWith(ErrorOf(errno));
    if (::stat(target, &st) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return FailWith(ERROR_ALREADY_EXISTS);
        if (IsReadOnly(st) || S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    }
    if (::rename(existing, target) != 0) return FailWith(ErrorOf(errno));
    if (flags & MOVEFILE_WRITE_THROUGH) {
        std::string folder = target;
        std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

// No backup name: the replacement takes the replaced file's name and its
// permissions in one rename, so on failure the replaced file is untouched
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) and the replacement keeps its name.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
    Log("ReplaceFileA");
    if (backup) return FailWith(ERROR_INVALID_PARAMETER);  // not modelled
    struct stat st;
    if (::stat(replaced, &st) != 0) return FailWith(ErrorOf(errno));
    if (IsReadOnly(st) || !S_ISREG(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    struct stat st_replacement;
    if (::stat(replacement, &st_replacement) != 0) return FailWith(ErrorOf(errno));
    if (::chmod(replacement, st.st_mode & 07777) != 0 || ::rename(replacement, replaced) != 0)
        return FailWith(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return TRUE;
}
