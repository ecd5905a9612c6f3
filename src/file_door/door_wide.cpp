#include "door_wide.h"

#include <cwchar>

#include "windows_calls.h"

WindowsCalls door_windows_calls = RealWindowsCalls();

WindowsCalls RealWindowsCalls() {
#define DOOR_WINDOWS_REAL_CALL(call) ::call,
    return {DOOR_WINDOWS_CALLS(DOOR_WINDOWS_REAL_CALL)};
#undef DOOR_WINDOWS_REAL_CALL
}

namespace {

WindowsCalls& calls = door_windows_calls;
constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";
constexpr std::size_t kLongPrefixLength = sizeof kLongPrefix / sizeof kLongPrefix[0] - 1;
constexpr std::size_t kLongUncPrefixLength = sizeof kLongUncPrefix / sizeof kLongUncPrefix[0] - 1;
// What ReadFile is asked for at a time.
constexpr DWORD kReadChunk = 1 << 16;

// Whether the folder lists `path` though it can't be opened: a link that
// leads nowhere. Windows lists the link itself; Wine finds a dangling host
// link but can't describe it, and says there are no more files.
bool ListedButMissing(const wchar_t* path) {
    WIN32_FIND_DATAW found;
    HANDLE search = calls.FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_NO_MORE_FILES;
    calls.FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether an open that failed with `error` found nothing at the name, so
// that a new file is made there, or the write says why it can't be.
bool NothingThere(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME || error == ERROR_FILENAME_EXCED_RANGE;
}

// The full name of `path`, so that the names made beside it have a folder.
// A name in the long form is whole as it is: Wine's GetFullPathNameW drops
// a trailing dot even there.
void FullPathOf(const wchar_t* path, wchar_t* full) {
    if (std::wcsncmp(path, kLongPrefix, kLongPrefixLength) == 0) return WindowsSystem::CopyName(path, full);
    const DWORD length = GetFullPathNameW(path, kLongPathSize, full, nullptr);
    if (length == 0 || length >= kLongPathSize) WindowsSystem::CopyName(path, full);
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    FileIdentity identity;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return identity;
}

// Closes `file`, the error before kept.
void CloseKeepingError(HANDLE file) {
    const DWORD error = GetLastError();
    calls.CloseHandle(file);
    SetLastError(error);
}

}  // namespace

bool ResolveTarget(const wchar_t* path, wchar_t* final, DoorTarget& target) {
    target = {TargetKind::kMissing, false, 0, {0, 0}, 0};
    HANDLE file = calls.CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND && ListedButMissing(path)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        if (!NothingThere(error)) {
            SetLastError(error);
            return false;
        }
        FullPathOf(path, final);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = true;
    const DWORD type = calls.GetFileType(file);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        // Not known, nor written into as a device would be.
        known = false;
    } else if (type != FILE_TYPE_DISK) {
        // NUL, CON, a pipe: by the name given.
        target.kind = TargetKind::kOther;
        WindowsSystem::CopyName(path, final);
    } else if (calls.GetFileInformationByHandle(file, &info)) {
        const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        target.kind = folder ? TargetKind::kFolder : TargetKind::kRegular;
        target.read_only = !folder && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        target.attributes = info.dwFileAttributes;
        target.created = info.ftCreationTime;
        target.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // Wine's final name of "W.dat." is "W.dat", another file: a name
        // that leads elsewhere is not taken.
        const DWORD length =
            calls.GetFinalPathNameByHandleW(file, final, kLongPathSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        FileIdentity named;
        if (length == 0 || length >= kLongPathSize || !IdentityOf(final, named) || !(named == IdentityFrom(info)))
            FullPathOf(path, final);
    } else {
        known = false;
    }
    CloseKeepingError(file);
    return known;
}

const wchar_t* ShownPath(wchar_t* path) {
    if (std::wcsncmp(path, kLongUncPrefix, kLongUncPrefixLength) == 0) {
        path[kLongUncPrefixLength - 2] = L'\\';
        return path + kLongUncPrefixLength - 2;
    }
    if (std::wcsncmp(path, kLongPrefix, kLongPrefixLength) == 0) return path + kLongPrefixLength;
    return path;
}

DoorRead ReadBounded(const wchar_t* path, void* buffer, DWORD most, DWORD& got, bool& more, FileIdentity& identity,
                     DWORD pipe_most) {
    got = 0;
    more = false;
    HANDLE file =
        calls.CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DoorRead::kFailed;
    BY_HANDLE_FILE_INFORMATION info;
    DoorRead outcome = DoorRead::kDone;
    const DWORD type = calls.GetFileType(file);
    if (type == FILE_TYPE_PIPE && pipe_most > 0) {
        outcome = DoorRead::kPipeDone;
        most = pipe_most;
    } else if (type != FILE_TYPE_DISK) {
        outcome = DoorRead::kNotAFile;
    } else if (!calls.GetFileInformationByHandle(file, &info)) {
        outcome = DoorRead::kFailed;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        outcome = DoorRead::kFolder;
    } else {
        identity = IdentityFrom(info);
    }
    if (outcome == DoorRead::kDone || outcome == DoorRead::kPipeDone) {
        const DoorRead done = outcome;
        char* at = static_cast<char*>(buffer);
        for (DWORD read = 1; got < most && read > 0;) {
            const DWORD want = most - got < kReadChunk ? most - got : kReadChunk;
            // A pipe whose writer is gone has ended.
            if (!calls.ReadFile(file, at + got, want, &read, nullptr) && GetLastError() != ERROR_BROKEN_PIPE)
                outcome = DoorRead::kFailed;
            if (outcome != done) break;
            got += read;
        }
        // One byte more says whether the file goes on.
        char next;
        DWORD read = 0;
        if (outcome == done && got == most && calls.ReadFile(file, &next, 1, &read, nullptr)) more = read > 0;
    }
    CloseKeepingError(file);
    return outcome;
}

bool IdentityOf(const wchar_t* path, FileIdentity& identity) {
    HANDLE file = calls.CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = calls.GetFileInformationByHandle(file, &info) != 0;
    calls.CloseHandle(file);
    if (known) identity = IdentityFrom(info);
    return known;
}
