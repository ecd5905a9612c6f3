// The file calls over the host's file system, with Windows' rules where the
// two differ: a file without its owner's write bit is read-only, and neither
// replaced nor overwritten (even for root, whom the host would let). A wide
// path is the host's path in UTF-8, "\\?\" before it allowed, as Windows
// allows it.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "headless_state.h"

using headless::internal::Current;
using headless::internal::Log;
using headless::internal::Utf8Of;
using headless::internal::WideOf;

namespace {

constexpr DWORD kMaxPath = 260;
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
    default: return ERROR_ACCESS_DENIED;
    }
}

bool IsReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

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

// Only existing files are opened; a folder is refused, as without backup
// semantics; DELETE access to a file another program holds is refused.
HANDLE CreateFileW(LPCWSTR wide_path, DWORD access, DWORD, LPVOID, DWORD disposition, DWORD, HANDLE) {
    Log("CreateFileW");
    const std::string path = HostPath(wide_path);
    if (disposition != OPEN_EXISTING) return NoHandle(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return NoHandle(ErrorOf(errno));
    if (S_ISDIR(st.st_mode)) return NoHandle(ERROR_ACCESS_DENIED);
    if ((access & DELETE) && IsHeld(path)) return NoHandle(ERROR_SHARING_VIOLATION);
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return NoHandle(ErrorOf(errno));
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd) + 1);  // never null nor INVALID_HANDLE_VALUE
}

BOOL CloseHandle(HANDLE handle) {
    Log("CloseHandle");
    INT_PTR fd = reinterpret_cast<INT_PTR>(handle) - 1;
    return fd >= 0 && ::close(static_cast<int>(fd)) == 0 ? TRUE : FailWith(ERROR_INVALID_PARAMETER);
}

// The host's name for the open file, links resolved, as the kernel keeps
// it, after "\\?\" as Windows puts it before a DOS volume name.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD) {
    Log("GetFinalPathNameByHandleW");
    const std::string link = "/proc/self/fd/" + std::to_string(reinterpret_cast<INT_PTR>(file) - 1);
    char found[4096];
    const ssize_t length = ::readlink(link.c_str(), found, sizeof found);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof found) return FailWith(ERROR_INVALID_PARAMETER);
    return CopyOut(kLongPrefix + WideOf(std::string(found, static_cast<std::size_t>(length))), path, size);
}

// With unique 0: FOLDER as given, PREFIX (its first three characters) and
// four hex digits from the clock, counted up past names taken, then ".TMP";
// the file is created empty and the number returned. The name must fit
// MAX_PATH.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR name) {
    Log("GetTempFileNameW");
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'/' && base.back() != L'\\') base += L'/';
    base += std::wstring(prefix).substr(0, 3);
    UINT number = unique ? unique & 0xFFFF : static_cast<UINT>(std::time(nullptr)) & 0xFFFF;
    for (int tries = 0; tries < 0x10000; ++tries, number = (number + 1) & 0xFFFF) {
        if (number == 0) continue;
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%X", number);
        const std::wstring path = base + digits + L".TMP";
        if (path.size() + 1 > kMaxPath) return FailWith(ERROR_INVALID_PARAMETER);
        if (!unique) {
            int fd = ::open(HostPath(path.c_str()).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return FailWith(ErrorOf(errno));
            ::close(fd);
        }
        std::wmemcpy(name, path.c_str(), path.size() + 1);
        return number;
    }
    return FailWith(ERROR_ALREADY_EXISTS);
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

// The C runtime's wide fopen, for a host whose fopen takes UTF-8.
std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    return std::fopen(HostPath(path).c_str(), Utf8Of(mode).c_str());
}

// Only the ANSI code page, 1252 as on a Western system, and of it only the
// characters it shares with Latin-1; any other is the default character.
int WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR wide, int wide_count, LPSTR bytes, int size, LPCSTR fallback,
                        BOOL* used_fallback) {
    if (code_page != CP_ACP || wide_count != -1) return FailWith(ERROR_INVALID_PARAMETER);
    const std::size_t needed = std::wcslen(wide) + 1;
    if (size == 0) return static_cast<int>(needed);
    if (needed > static_cast<std::size_t>(size)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
    if (used_fallback) *used_fallback = FALSE;
    for (std::size_t i = 0; i < needed; ++i) {
        const auto c = static_cast<std::uint32_t>(wide[i]);
        const bool shared = c < 0x80 || (c >= 0xA0 && c <= 0xFF);
        if (!shared && used_fallback) *used_fallback = TRUE;
        bytes[i] = shared ? static_cast<char>(c) : fallback ? *fallback : '?';
    }
    return static_cast<int>(needed);
}
