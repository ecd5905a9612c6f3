// The file calls over the host's file system, with Windows' rules where the
// two differ: a file without its owner's write bit is read-only, and neither
// replaced nor overwritten, and a folder without it takes no new name and
// loses none (even for root, whom the host would let); a last part with one
// of <>:"|?* is no name. A wide path is the host's path in UTF-8, "\\?\"
// before it allowed, as Windows allows it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "headless_state.h"

using headless::internal::Current;
using headless::internal::Failing;
using headless::internal::Log;
using headless::internal::Utf8Of;
using headless::internal::WideOf;

namespace {

constexpr WCHAR kLongPrefix[] = L"\\\\?\\";
constexpr std::size_t kLongPrefixLength = 4;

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
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_ACCESS_DENIED;
    }
}

// As ErrorOf, but ENOENT where the folder is missing too is
// ERROR_PATH_NOT_FOUND: Windows tells a missing file from a missing folder.
DWORD ErrorAt(const std::string& path, int errno_value) {
    const std::size_t slash = path.rfind('/');
    struct stat st;
    if (errno_value == ENOENT && slash != std::string::npos && ::stat(path.substr(0, slash + 1).c_str(), &st) != 0)
        return ERROR_PATH_NOT_FOUND;
    return ErrorOf(errno_value);
}

bool IsReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

int FdOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<INT_PTR>(handle) - 1); }

// Never null nor INVALID_HANDLE_VALUE.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd) + 1); }

std::string HostPath(LPCWSTR path) {
    if (std::wcsncmp(path, kLongPrefix, kLongPrefixLength) == 0) path += kLongPrefixLength;
    return Utf8Of(path);
}

// Whether another program holds the file at `path` open (see headless.h).
bool IsHeld(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    for (const auto& [device, inode] : Current().held_open)
        if (device == st.st_dev && inode == st.st_ino) return true;
    return false;
}

using Inode = std::pair<std::uint64_t, std::uint64_t>;

Inode InodeOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string LastPartOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether Windows refuses the last part of `path` as a name.
bool IsNoName(const std::string& path) {
    const std::string part = LastPartOf(path);
    return part.find_first_of("<>:\"|?*") != std::string::npos;
}

// Whether the folder `path` is in takes and loses names: not when it lacks
// its owner's write bit.
bool FolderTakesNames(const std::string& path) {
    struct stat st;
    return ::stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR);
}

// The reason a new name at `path` can't be made, or 0.
DWORD NewNameRefusal(const std::string& path) {
    if (IsNoName(path)) return ERROR_INVALID_NAME;
    return FolderTakesNames(path) ? 0 : ERROR_ACCESS_DENIED;
}

// A file's last name goes: what the stand-in kept of it goes too.
void Forget(const struct stat& st) {
    if (st.st_nlink <= 1) Current().extras.erase(InodeOf(st));
}

constexpr std::uint64_t kUnixEpochInFileTime = 116444736000000000ull;  // 1970 in 100 ns since 1601

FILETIME FileTimeOf(const struct timespec& time) {
    const std::uint64_t ticks = kUnixEpochInFileTime + static_cast<std::uint64_t>(time.tv_sec) * 10000000ull +
                                static_cast<std::uint64_t>(time.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct timespec TimeOf(const FILETIME& time) {
    const std::uint64_t ticks =
        ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) - kUnixEpochInFileTime;
    return {static_cast<time_t>(ticks / 10000000ull), static_cast<long>(ticks % 10000000ull * 100)};
}

// The attributes of the file `st` describes, as Windows reports them.
DWORD AttributesOf(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    const auto kept = Current().extras.find(InodeOf(st));
    DWORD attributes = kept == Current().extras.end() ? 0 : kept->second.attributes;
    if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Its creation time as set, else its birth where the host keeps one.
FILETIME CreationOf(const struct stat& st, int fd) {
    const auto kept = Current().extras.find(InodeOf(st));
    if (kept != Current().extras.end() && kept->second.created) return *kept->second.created;
    struct statx birth;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &birth) == 0 && (birth.stx_mask & STATX_BTIME))
        return FileTimeOf({birth.stx_btime.tv_sec, birth.stx_btime.tv_nsec});
    return {0, 0};
}

// Whether `pattern`, with * and ? as Windows reads them, matches `name`.
bool Matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
    return *name && (*pattern == '?' || *pattern == *name) && Matches(pattern + 1, name + 1);
}

// The armed fault of a call, disarmed as it is taken.
std::optional<DWORD> Take(std::optional<DWORD>& fault) {
    std::optional<DWORD> taken = fault;
    fault.reset();
    return taken;
}

// Copies `text` and its NUL into a buffer of `size` characters; one too
// small gets the size needed, the NUL counted, and the text cut short there
// (what it holds then is not documented; a caller that takes it anyway
// takes a wrong name).
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
    if (text.size() >= size) {
        if (size > 0) {
            std::wmemcpy(buffer, text.data(), size - 1);
            buffer[size - 1] = L'\0';
        }
        return static_cast<DWORD>(text.size() + 1);
    }
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace

// ---- Test-facing --------------------------------------------------------------

namespace headless {

void FailNextMove(DWORD error) { Current().move_fault = error; }
void ShrinkWhileRead(DWORD bytes) { Current().read_left = bytes; }
void FailCall(const std::string& call, int nth) { Current().failing_calls[call] = nth; }

void HoldOpen(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "headless: no file %s to hold open\n", path.c_str());
        std::abort();
    }
    Current().held_open.emplace_back(st.st_dev, st.st_ino);
}

}  // namespace headless

// ---- Calls ----------------------------------------------------------------------

DWORD GetLastError() { return Current().last_error; }
void SetLastError(DWORD error) { Current().last_error = error; }

// OPEN_EXISTING and CREATE_NEW only. A folder opens only with backup
// semantics; writing to a read-only file, and DELETE access to a file
// another program holds, are refused. A handle without read or write access
// is one to ask about the file, which no read would wait on. Share modes
// are not kept between the program's own handles.
HANDLE CreateFileW(LPCWSTR wide_path, DWORD access, DWORD, LPVOID, DWORD disposition, DWORD flags, HANDLE) {
    Log("CreateFileW");
    const std::string path = HostPath(wide_path);
    if (IsNoName(path)) return NoHandle(ERROR_INVALID_NAME);
    int open_flags = (access & GENERIC_WRITE) ? O_WRONLY : (access & GENERIC_READ) ? O_RDONLY | O_NONBLOCK : O_PATH;
    if (disposition == CREATE_NEW) {
        if (!FolderTakesNames(path)) return NoHandle(ERROR_ACCESS_DENIED);
        open_flags = O_WRONLY | O_CREAT | O_EXCL;
    } else if (disposition == OPEN_EXISTING) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return NoHandle(ErrorAt(path, errno));
        if (S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) return NoHandle(ERROR_ACCESS_DENIED);
        if ((access & GENERIC_WRITE) && S_ISREG(st.st_mode) && IsReadOnly(st)) return NoHandle(ERROR_ACCESS_DENIED);
        if ((access & DELETE) && IsHeld(path)) return NoHandle(ERROR_SHARING_VIOLATION);
    } else {
        return NoHandle(ERROR_INVALID_PARAMETER);
    }
    int fd = ::open(path.c_str(), open_flags | O_NOCTTY, 0666);
    if (fd < 0) return NoHandle(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorAt(path, errno));
    if (open_flags & O_WRONLY) Current().writing.push_back(fd);
    if (flags & FILE_FLAG_DELETE_ON_CLOSE) Current().delete_on_close[fd] = path;
    return HandleOf(fd);
}

BOOL CloseHandle(HANDLE handle) {
    Log("CloseHandle");
    Current().read_left.reset();
    std::vector<int>& writing = Current().writing;
    const auto written = std::find(writing.begin(), writing.end(), FdOf(handle));
    const bool flushes = written != writing.end();
    if (flushes) writing.erase(written);
    const auto doomed = Current().delete_on_close.find(FdOf(handle));
    if (doomed != Current().delete_on_close.end()) {
        ::unlink(doomed->second.c_str());
        Current().delete_on_close.erase(doomed);
    }
    const bool closed = ::close(FdOf(handle)) == 0;
    if (flushes && Failing("CloseHandle")) return FailWith(ERROR_DISK_FULL);
    return closed ? TRUE : FailWith(ERROR_INVALID_PARAMETER);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, LPVOID) {
    Log("ReadFile");
    *read = 0;
    if (Failing("ReadFile")) return FailWith(ERROR_DISK_FULL);
    std::optional<DWORD>& left = Current().read_left;
    const ssize_t got = ::read(FdOf(file), buffer, left && *left < size ? *left : size);
    if (got < 0) return FailWith(ErrorOf(errno));
    *read = static_cast<DWORD>(got);
    if (left) *left -= *read;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written, LPVOID) {
    Log("WriteFile");
    *written = 0;
    if (Failing("WriteFile")) return FailWith(ERROR_DISK_FULL);
    const ssize_t put = ::write(FdOf(file), bytes, size);
    if (put < 0) return FailWith(errno == ENOSPC ? ERROR_DISK_FULL : ErrorOf(errno));
    *written = static_cast<DWORD>(put);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    Log("FlushFileBuffers");
    if (Failing("FlushFileBuffers")) return FailWith(ERROR_DISK_FULL);
    return ::fsync(FdOf(file)) == 0 ? TRUE : FailWith(errno == ENOSPC ? ERROR_DISK_FULL : ErrorOf(errno));
}

// A folder is on the disk too, as a file handle to it is. NO_ERROR when
// the type is known.
DWORD GetFileType(HANDLE file) {
    struct stat st;
    if (::fstat(FdOf(file), &st) != 0) return FailWith(ERROR_INVALID_HANDLE);
    Current().last_error = NO_ERROR;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? FILE_TYPE_PIPE : FILE_TYPE_CHAR;
}

// The device as the volume's serial number and the inode as the file index;
// the attributes and creation time as set, else as the host has them.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
    struct stat st;
    if (::fstat(FdOf(file), &st) != 0) return FailWith(ErrorOf(errno));
    *info = {};
    info->dwFileAttributes = AttributesOf(st);
    info->ftCreationTime = CreationOf(st, FdOf(file));
    info->ftLastAccessTime = FileTimeOf(st.st_atim);
    info->ftLastWriteTime = FileTimeOf(st.st_mtim);
    info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    info->nFileIndexHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_ino) >> 32);
    info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
    info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    info->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    info->nFileSizeLow = static_cast<DWORD>(st.st_size);
    return TRUE;
}

namespace {

WIN32_FIND_DATAW FoundOf(const std::string& path, const struct stat& st) {
    WIN32_FIND_DATAW found = {};
    found.dwFileAttributes = AttributesOf(st);
    found.ftLastWriteTime = FileTimeOf(st.st_mtim);
    found.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    found.nFileSizeLow = static_cast<DWORD>(st.st_size);
    CopyOut(WideOf(LastPartOf(path)), found.cFileName, MAX_PATH);
    return found;
}

}  // namespace

// A name without wildcards: the entry itself, as Windows lists a link that
// leads nowhere (a reparse point). With * or ? in its last part, each entry
// of the folder it matches, in the host's order; none is
// ERROR_FILE_NOT_FOUND.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) {
    Log("FindFirstFileW");
    const std::string path = HostPath(pattern);
    const std::string part = LastPartOf(path);
    std::deque<WIN32_FIND_DATAW> matches;
    if (part.find_first_of("*?") == std::string::npos) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return NoHandle(ErrorOf(errno));
        matches.push_back(FoundOf(path, st));
    } else {
        const std::string folder = FolderOf(path);
        DIR* listing = ::opendir(folder.c_str());
        if (!listing) return NoHandle(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorOf(errno));
        while (const dirent* entry = ::readdir(listing)) {
            struct stat st;
            const std::string name = folder + entry->d_name;
            if (Matches(part.c_str(), entry->d_name) && ::lstat(name.c_str(), &st) == 0)
                matches.push_back(FoundOf(name, st));
        }
        ::closedir(listing);
        if (matches.empty()) return NoHandle(ERROR_FILE_NOT_FOUND);
    }
    const int fd = ::open("/", O_PATH);
    if (fd < 0) return NoHandle(ErrorOf(errno));
    *found = matches.front();
    matches.pop_front();
    Current().searches[fd] = std::move(matches);
    return HandleOf(fd);
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
    Log("FindNextFileW");
    const auto known = Current().searches.find(FdOf(search));
    if (known == Current().searches.end()) return FailWith(ERROR_INVALID_HANDLE);
    if (known->second.empty()) return FailWith(ERROR_NO_MORE_FILES);
    *found = known->second.front();
    known->second.pop_front();
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    Log("FindClose");
    Current().searches.erase(FdOf(search));
    return ::close(FdOf(search)) == 0 ? TRUE : FailWith(ERROR_INVALID_PARAMETER);
}

// A relative name is the working folder's; "\\?\" and all, an absolute one
// stays as it is.
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR full, LPWSTR* name) {
    std::wstring whole = path;
    if (HostPath(path).rfind('/', 0) != 0) {
        char folder[4096];
        if (!::getcwd(folder, sizeof folder)) return FailWith(ErrorOf(errno));
        whole = WideOf(std::string(folder) + "/") + whole;
    }
    const DWORD length = CopyOut(whole, full, size);
    if (name && length < size) {
        const std::size_t slash = whole.rfind(L'/');
        *name = full + (slash == std::wstring::npos ? 0 : slash + 1);
    }
    return length;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

// The host's name for the open file, links resolved, as the kernel keeps
// it, after "\\?\" as Windows puts it before a DOS volume name.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD) {
    Log("GetFinalPathNameByHandleW");
    const std::string link = "/proc/self/fd/" + std::to_string(FdOf(file));
    char found[4096];
    const ssize_t length = ::readlink(link.c_str(), found, sizeof found);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof found) return FailWith(ERROR_INVALID_PARAMETER);
    return CopyOut(kLongPrefix + WideOf(std::string(found, static_cast<std::size_t>(length))), path, size);
}

BOOL DeleteFileW(LPCWSTR wide_path) {
    Log("DeleteFileW");
    const std::string path = HostPath(wide_path);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return FailWith(ErrorOf(errno));
    if (IsReadOnly(st) || S_ISDIR(st.st_mode) || !FolderTakesNames(path)) return FailWith(ERROR_ACCESS_DENIED);
    if (IsHeld(path)) return FailWith(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) != 0) return FailWith(ErrorOf(errno));
    Forget(st);
    return TRUE;
}

// WRITE_THROUGH: back only once the new name is on the disk. What moves
// keeps its own bytes, mode, attributes and times.
BOOL MoveFileExW(LPCWSTR wide_existing, LPCWSTR wide_target, DWORD flags) {
    Log("MoveFileExW");
    if (std::optional<DWORD> fault = Take(Current().move_fault)) return FailWith(*fault);
    const std::string existing = HostPath(wide_existing), target = HostPath(wide_target);
    struct stat st;
    if (::stat(existing.c_str(), &st) != 0) return FailWith(ErrorOf(errno));
    if (const DWORD refusal = NewNameRefusal(target)) return FailWith(refusal);
    if (!FolderTakesNames(existing)) return FailWith(ERROR_ACCESS_DENIED);
    struct stat replaced;
    const bool replaces = ::stat(target.c_str(), &replaced) == 0;
    if (replaces) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return FailWith(ERROR_ALREADY_EXISTS);
        if (IsReadOnly(replaced) || S_ISDIR(replaced.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
        if (IsHeld(target)) return FailWith(ERROR_SHARING_VIOLATION);
    }
    if (::rename(existing.c_str(), target.c_str()) != 0) return FailWith(ErrorOf(errno));
    if (replaces && InodeOf(replaced) != InodeOf(st)) Forget(replaced);
    if (flags & MOVEFILE_WRITE_THROUGH) {
        int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

// A second name for a file, never over a name that is taken; only a file
// has one.
BOOL CreateHardLinkW(LPCWSTR wide_name, LPCWSTR wide_existing, LPVOID) {
    Log("CreateHardLinkW");
    const std::string name = HostPath(wide_name), existing = HostPath(wide_existing);
    struct stat st;
    if (::stat(existing.c_str(), &st) != 0) return FailWith(ErrorOf(errno));
    if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (const DWORD refusal = NewNameRefusal(name)) return FailWith(refusal);
    if (::link(existing.c_str(), name.c_str()) == 0) return TRUE;
    return FailWith(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrorOf(errno));
}

// The bytes, attributes and last write time of a file under a new name (a
// new file's permissions), or over a file that isn't read-only unless
// `fail_if_exists`, which fails then with ERROR_FILE_EXISTS.
BOOL CopyFileW(LPCWSTR wide_existing, LPCWSTR wide_name, BOOL fail_if_exists) {
    Log("CopyFileW");
    const std::string existing = HostPath(wide_existing), name = HostPath(wide_name);
    const int from = ::open(existing.c_str(), O_RDONLY | O_NOCTTY);
    if (from < 0) return FailWith(ErrorOf(errno));
    struct stat st, there;
    DWORD refusal = ::fstat(from, &st) != 0 ? ErrorOf(errno) : S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : 0;
    const bool exists = ::stat(name.c_str(), &there) == 0;
    if (!refusal && exists) refusal = fail_if_exists ? ERROR_FILE_EXISTS : IsReadOnly(there) ? ERROR_ACCESS_DENIED : 0;
    if (!refusal && !exists) refusal = NewNameRefusal(name);
    const int to = refusal ? -1 : ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666);
    if (!refusal && to < 0) refusal = ErrorOf(errno);
    char buffer[1 << 16];
    for (ssize_t got = 1; !refusal && got > 0;) {
        got = ::read(from, buffer, sizeof buffer);
        if (got < 0 || (got > 0 && ::write(to, buffer, static_cast<std::size_t>(got)) != got))
            refusal = errno == ENOSPC ? ERROR_DISK_FULL : ErrorOf(errno);
    }
    ::close(from);
    if (to >= 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        struct stat made;
        if (!refusal && IsReadOnly(st)) ::fchmod(to, 0444);
        if (!refusal) ::futimens(to, times);
        if (!refusal && ::fstat(to, &made) == 0) {
            const auto kept = Current().extras.find(InodeOf(st));
            if (kept != Current().extras.end()) Current().extras[InodeOf(made)].attributes = kept->second.attributes;
        }
        ::close(to);
        if (refusal) ::unlink(name.c_str());
    }
    return refusal ? FailWith(refusal) : TRUE;
}

// READONLY as the owner's write bit of a file (a folder's is left alone);
// the other attributes Windows lets a program set, kept beside the host's
// file; NORMAL alone clears them.
BOOL SetFileAttributesW(LPCWSTR wide_path, DWORD attributes) {
    Log("SetFileAttributesW");
    const std::string path = HostPath(wide_path);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FailWith(ErrorOf(errno));
    constexpr DWORD kSettable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (!S_ISDIR(st.st_mode)) {
        const mode_t mode =
            (attributes & FILE_ATTRIBUTE_READONLY) ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : st.st_mode | S_IWUSR;
        if (::chmod(path.c_str(), mode & 07777) != 0) return FailWith(ErrorOf(errno));
    }
    Current().extras[InodeOf(st)].attributes = attributes & kSettable;
    return TRUE;
}

// The creation time kept beside the host's file; the others the host's own.
// A handle opened to ask about the file alone may set none.
BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    Log("SetFileTime");
    struct stat st;
    if (::fstat(FdOf(file), &st) != 0) return FailWith(ERROR_INVALID_HANDLE);
    if (::fcntl(FdOf(file), F_GETFL) & O_PATH) return FailWith(ERROR_ACCESS_DENIED);
    const struct timespec omit = {0, UTIME_OMIT};
    const struct timespec times[2] = {accessed ? TimeOf(*accessed) : omit, written ? TimeOf(*written) : omit};
    if ((accessed || written) && ::futimens(FdOf(file), times) != 0) return FailWith(ErrorOf(errno));
    if (created) Current().extras[InodeOf(st)].created = *created;
    return TRUE;
}

// A handle to the process `pid`, which WaitForSingleObject finds signalled
// once it has ended; ERROR_INVALID_PARAMETER where no process has the id.
HANDLE OpenProcess(DWORD, BOOL, DWORD pid) {
    Log("OpenProcess");
    const int fd = pid == 0 ? -1 : static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd >= 0) return HandleOf(fd);
    Current().last_error = pid == 0 || errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED;
    return nullptr;
}

// A process handle's only: signalled once its process has ended.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    Log("WaitForSingleObject");
    pollfd ended = {FdOf(handle), POLLIN, 0};
    const int ready = ::poll(&ended, 1, milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds));
    if (ready < 0 || (ready > 0 && (ended.revents & POLLNVAL))) {
        Current().last_error = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    return ready > 0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

namespace {

// `text` into a buffer of `size` units, or the units it needs with size 0.
template <typename Unit>
int CountOrCopy(const std::basic_string<Unit>& text, Unit* buffer, int size) {
    if (size == 0) return static_cast<int>(text.size());
    if (text.size() > static_cast<std::size_t>(size)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    std::copy(text.begin(), text.end(), buffer);
    return static_cast<int>(text.size());
}

}  // namespace

// UTF-8, of well-formed text, and the code pages the stand-in models, the
// system's (CP_ACP) among them; a count of -1 takes the NUL too.
int MultiByteToWideChar(UINT code_page, DWORD, LPCSTR bytes, int size, LPWSTR wide, int wide_size) {
    if (code_page == CP_ACP) code_page = Current().code_page;
    if (code_page != CP_UTF8 && !headless::internal::KnownCodePage(code_page)) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string text = size < 0 ? std::string(bytes, std::strlen(bytes) + 1) : std::string(bytes, size);
    return CountOrCopy(code_page == CP_UTF8 ? WideOf(text) : headless::internal::DecodeCodePage(code_page, text), wide,
                       wide_size);
}

// The same code pages; it takes no flags and no default character.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR bytes, int size,
                        LPCSTR fallback, BOOL* used_fallback) {
    if (code_page == CP_ACP) code_page = Current().code_page;
    if (code_page != CP_UTF8 && !headless::internal::KnownCodePage(code_page)) return FailWith(ERROR_INVALID_PARAMETER);
    if (flags) return FailWith(ERROR_INVALID_FLAGS);
    if (fallback || used_fallback) return FailWith(ERROR_INVALID_PARAMETER);
    const std::wstring text =
        wide_count < 0 ? std::wstring(wide, std::wcslen(wide) + 1) : std::wstring(wide, wide_count);
    return CountOrCopy(code_page == CP_UTF8 ? Utf8Of(text) : headless::internal::EncodeCodePage(code_page, text), bytes,
                       size);
}
