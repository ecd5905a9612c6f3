// The file calls over the host's file system, with Windows' rules where the
// two differ: a file without its owner's write bit is read-only, and neither
// replaced nor overwritten (even for root, whom the host would let). A wide
// path is the host's path in UTF-8, "\\?\" before it allowed, as Windows
// allows it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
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

void FailNextReplace(DWORD error) { Current().replace_fault = error; }
void FailNextMove(DWORD error) { Current().move_fault = error; }
void ShrinkWhileRead(DWORD bytes) { Current().read_left = bytes; }
void SetAnsiCodePage(UINT code_page) { Current().ansi_code_page = code_page; }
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
// is one to ask about the file, which no read would wait on.
HANDLE CreateFileW(LPCWSTR wide_path, DWORD access, DWORD, LPVOID, DWORD disposition, DWORD flags, HANDLE) {
    Log("CreateFileW");
    const std::string path = HostPath(wide_path);
    int open_flags = (access & GENERIC_WRITE) ? O_WRONLY : (access & GENERIC_READ) ? O_RDONLY | O_NONBLOCK : O_PATH;
    if (disposition == CREATE_NEW) {
        open_flags = O_WRONLY | O_CREAT | O_EXCL;
    } else if (disposition == OPEN_EXISTING) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return NoHandle(ErrorOf(errno));
        if (S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) return NoHandle(ERROR_ACCESS_DENIED);
        if ((access & GENERIC_WRITE) && S_ISREG(st.st_mode) && IsReadOnly(st)) return NoHandle(ERROR_ACCESS_DENIED);
        if ((access & DELETE) && IsHeld(path)) return NoHandle(ERROR_SHARING_VIOLATION);
    } else {
        return NoHandle(ERROR_INVALID_PARAMETER);
    }
    int fd = ::open(path.c_str(), open_flags | O_NOCTTY, 0666);
    if (fd < 0) return NoHandle(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(errno));
    if (open_flags & O_WRONLY) Current().writing.push_back(fd);
    return HandleOf(fd);
}

BOOL CloseHandle(HANDLE handle) {
    Log("CloseHandle");
    Current().read_left.reset();
    std::vector<int>& writing = Current().writing;
    const auto written = std::find(writing.begin(), writing.end(), FdOf(handle));
    const bool flushes = written != writing.end();
    if (flushes) writing.erase(written);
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

// A folder is on the disk too, as a file handle to it is.
DWORD GetFileType(HANDLE file) {
    struct stat st;
    if (::fstat(FdOf(file), &st) != 0) return 0;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? FILE_TYPE_PIPE : FILE_TYPE_CHAR;
}

// The device as the volume's serial number and the inode as the file index.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
    struct stat st;
    if (::fstat(FdOf(file), &st) != 0) return FailWith(ErrorOf(errno));
    *info = {};
    info->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (IsReadOnly(st) && !S_ISDIR(st.st_mode)) info->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    info->nFileIndexHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_ino) >> 32);
    info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
    info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    info->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    info->nFileSizeLow = static_cast<DWORD>(st.st_size);
    return TRUE;
}

// One name, no wildcards: the entry itself, as Windows lists a link that
// leads nowhere (a reparse point).
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) {
    const std::string path = HostPath(pattern);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return NoHandle(ErrorOf(errno));
    *found = {};
    found->dwFileAttributes = S_ISLNK(st.st_mode)   ? FILE_ATTRIBUTE_REPARSE_POINT
                              : S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                                    : FILE_ATTRIBUTE_NORMAL;
    const std::size_t slash = path.rfind('/');
    const std::wstring name = WideOf(path.substr(slash == std::string::npos ? 0 : slash + 1));
    CopyOut(name, found->cFileName, MAX_PATH);
    const int fd = ::open("/", O_PATH);
    return fd < 0 ? NoHandle(ErrorOf(errno)) : HandleOf(fd);
}

BOOL FindClose(HANDLE search) { return ::close(FdOf(search)) == 0 ? TRUE : FailWith(ERROR_INVALID_PARAMETER); }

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
    if (IsReadOnly(st) || S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (IsHeld(path)) return FailWith(ERROR_SHARING_VIOLATION);
    return ::unlink(path.c_str()) == 0 ? TRUE : FailWith(ErrorOf(errno));
}

// WRITE_THROUGH: back only once the new name is on the disk.
BOOL MoveFileExW(LPCWSTR wide_existing, LPCWSTR wide_target, DWORD flags) {
    Log("MoveFileExW");
    if (std::optional<DWORD> fault = Take(Current().move_fault)) return FailWith(*fault);
    const std::string existing = HostPath(wide_existing), target = HostPath(wide_target);
    struct stat st;
    if (::stat(existing.c_str(), &st) != 0) return FailWith(ErrorOf(errno));
    if (::stat(target.c_str(), &st) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return FailWith(ERROR_ALREADY_EXISTS);
        if (IsReadOnly(st) || S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
        if (IsHeld(target)) return FailWith(ERROR_SHARING_VIOLATION);
    }
    if (::rename(existing.c_str(), target.c_str()) != 0) return FailWith(ErrorOf(errno));
    if (flags & MOVEFILE_WRITE_THROUGH) {
        std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

// No backup name: the replacement takes the replaced file's name and its
// permissions in one rename, so when that fails both keep their names. An
// injected fault leaves the files as its error's documentation says: 1176,
// the replaced file gone; 1177, the replaced file under another name beside
// it ("~RF" and its name) and the replacement with its permissions; any
// other, both as they were.
BOOL ReplaceFileW(LPCWSTR wide_replaced, LPCWSTR wide_replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
    Log("ReplaceFileW");
    if (backup) return FailWith(ERROR_INVALID_PARAMETER);  // not modelled
    const std::string replaced = HostPath(wide_replaced), replacement = HostPath(wide_replacement);
    struct stat st;
    if (::stat(replaced.c_str(), &st) != 0) return FailWith(ErrorOf(errno));
    if (IsReadOnly(st) || !S_ISREG(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (IsHeld(replaced)) return FailWith(ERROR_SHARING_VIOLATION);
    struct stat st_replacement;
    if (::stat(replacement.c_str(), &st_replacement) != 0) return FailWith(ErrorOf(errno));
    if (std::optional<DWORD> fault = Take(Current().replace_fault)) {
        if (*fault == ERROR_UNABLE_TO_MOVE_REPLACEMENT) ::unlink(replaced.c_str());
        if (*fault == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            const std::size_t name = replaced.rfind('/') + 1;  // npos + 1: the whole path is a name
            ::chmod(replacement.c_str(), st.st_mode & 07777);
            ::rename(replaced.c_str(), (replaced.substr(0, name) + "~RF" + replaced.substr(name)).c_str());
        }
        return FailWith(*fault);
    }
    if (::chmod(replacement.c_str(), st.st_mode & 07777) != 0 || ::rename(replacement.c_str(), replaced.c_str()) != 0)
        return FailWith(ErrorOf(errno));
    return TRUE;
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

// UTF-8 only, of well-formed text; a count of -1 takes the NUL too.
int MultiByteToWideChar(UINT code_page, DWORD, LPCSTR bytes, int size, LPWSTR wide, int wide_size) {
    if (code_page != CP_UTF8) return FailWith(ERROR_INVALID_PARAMETER);
    const std::string text = size < 0 ? std::string(bytes, std::strlen(bytes) + 1) : std::string(bytes, size);
    return CountOrCopy(WideOf(text), wide, wide_size);
}

// UTF-8, and of the ANSI code page 1252, as on a Western system, only the
// characters it shares with Latin-1; any other is the default character.
// UTF-8 takes no flags and no default character.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR bytes, int size,
                        LPCSTR fallback, BOOL* used_fallback) {
    const std::wstring text =
        wide_count < 0 ? std::wstring(wide, std::wcslen(wide) + 1) : std::wstring(wide, wide_count);
    if (code_page == CP_ACP && Current().ansi_code_page == CP_UTF8) code_page = CP_UTF8;
    if (code_page == CP_UTF8) {
        if (flags) return FailWith(ERROR_INVALID_FLAGS);
        if (fallback || used_fallback) return FailWith(ERROR_INVALID_PARAMETER);
        return CountOrCopy(Utf8Of(text), bytes, size);
    }
    if (code_page != CP_ACP) return FailWith(ERROR_INVALID_PARAMETER);
    std::string ansi;
    if (used_fallback) *used_fallback = FALSE;
    for (wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        const bool shared = c < 0x80 || (c >= 0xA0 && c <= 0xFF);
        if (!shared && used_fallback) *used_fallback = TRUE;
        ansi += shared ? static_cast<char>(c) : fallback ? *fallback : '?';
    }
    return CountOrCopy(ansi, bytes, size);
}
