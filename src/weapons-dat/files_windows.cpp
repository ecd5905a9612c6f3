// The Windows half of the file layer: UTF-8 paths through the wide calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "file_system.h"
#include "windows_target.h"

namespace file_system {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReplaceFileW under Wine refuses a name without a folder.
std::string FullPath(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::vector<wchar_t> full(size);
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    return length > 0 && length < size ? Utf8Path(std::wstring(full.data(), length)) : path;
}

// Whether the folder lists `path` though it can't be opened: a link that
// leads nowhere. Windows lists the link itself; Wine finds a dangling host
// link but can't describe it, and says there are no more files.
bool ListedButMissing(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

}  // namespace

bool FindTarget(const std::string& path, Target& target, std::string& reason) {
    target = {FullPath(path), Kind::kMissing, false};
    const std::wstring wide = WidePath(path);
    HANDLE file = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_CANT_RESOLVE_FILENAME) {
            reason = kLinkInALoop;
            return false;
        }
        if (error == ERROR_FILE_NOT_FOUND && ListedButMissing(wide)) {
            reason = kLinkToNowhere;
            return false;
        }
        // Not there (or not to be seen): written as given, where the system
        // says why it can't be.
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        // NUL, CON, a pipe: by the name given.
        target = {path, Kind::kOther, false};
    } else if (GetFileInformationByHandle(file, &info)) {
        target.kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::kFolder : Kind::kRegular;
        target.read_only = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
        FinalPathOf(file, target.path);
    }
    CloseHandle(file);
    return true;
}

bool Facts(int fd, FileFacts& facts) {
    struct _stati64 st;  // its size is 64-bit in the 32-bit build too
    if (_fstati64(fd, &st) != 0) return false;
    facts = {(st.st_mode & _S_IFMT) == _S_IFREG, (st.st_mode & _S_IFMT) == _S_IFDIR,
             static_cast<std::uint64_t>(st.st_size)};
    return true;
}

int Open(const std::string& path, int flags, int mode) {
    return _wopen(WidePath(path).c_str(), flags, mode ? _S_IREAD | _S_IWRITE : 0);
}

namespace {

bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file = CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return FileIdentity(a, ia) && FileIdentity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Remove(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

int FlushToDisk(int fd) { return _commit(fd); }

// ReplaceFileW keeps the replaced file's attributes.
int KeepMode(int, const std::string&) { return 0; }

unsigned long ProcessId() { return GetCurrentProcessId(); }

// The C library says "Invalid argument" for a pipe closed at its other end:
// ERROR_NO_DATA on Windows, ERROR_PIPE_NOT_CONNECTED under Wine.
bool ReaderGone() {
    return errno == EPIPE || (errno == EINVAL && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_PIPE_NOT_CONNECTED ||
                                                  _doserrno == ERROR_BROKEN_PIPE));
}

bool MoveOver(const std::string& temp, const std::string& target, const std::string& shown, std::string& error) {
    return ReplaceTarget(temp, target, shown, error);
}

}  // namespace file_system
