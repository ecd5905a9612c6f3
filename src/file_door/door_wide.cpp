#include "door_wide.h"

#include <cwchar>

#include "temporary_name.h"

namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";
constexpr std::size_t kLongPrefixLength = sizeof kLongPrefix / sizeof kLongPrefix[0] - 1;
constexpr std::size_t kLongUncPrefixLength = sizeof kLongUncPrefix / sizeof kLongUncPrefix[0] - 1;
// What ReadFile is asked for at a time.
constexpr DWORD kReadChunk = 1 << 16;

// The written file goes; the reason of the failure before it stays.
ReplaceOutcome RemoveWritten(const wchar_t* written) {
    const DWORD error = GetLastError();
    DeleteFileW(written);
    SetLastError(error);
    return ReplaceOutcome::kTargetUntouched;
}

// Whether the folder lists `path` though it can't be opened: a link that
// leads nowhere. Windows lists the link itself; Wine finds a dangling host
// link but can't describe it, and says there are no more files.
bool ListedButMissing(const wchar_t* path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void CopyName(const wchar_t* from, wchar_t* to) {
    const std::size_t length = std::wcslen(from);
    const std::size_t kept = length < kLongPathSize ? length : kLongPathSize - 1;
    std::wmemcpy(to, from, kept);
    to[kept] = L'\0';
}

// ReplaceFileW under Wine refuses a name without a folder. A name in the
// long form is whole as it is: Wine's GetFullPathNameW drops a trailing dot
// even there.
void FullPathOf(const wchar_t* path, wchar_t* full) {
    if (std::wcsncmp(path, kLongPrefix, kLongPrefixLength) == 0) return CopyName(path, full);
    const DWORD length = GetFullPathNameW(path, kLongPathSize, full, nullptr);
    if (length == 0 || length >= kLongPathSize) CopyName(path, full);
}

bool WriteAll(HANDLE file, const void* bytes, DWORD size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, at, size, &written, nullptr) || written == 0) return false;
        at += written;
        size -= written;
    }
    return true;
}

// Written, flushed to the disk and closed, each checked: a full disk may
// show only at the flush or the close. The handle is closed on every path.
bool WriteFlushClose(HANDLE file, const void* bytes, DWORD size) {
    bool done = WriteAll(file, bytes, size) && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    if (!CloseHandle(file)) return false;
    SetLastError(error);
    return done;
}

// Into a device or a pipe, as a shell's redirection writes: replacing it
// would leave a plain file where the device was, and a reader waiting.
DoorWrite WriteInto(const wchar_t* path, const void* bytes, DWORD size) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DoorWrite::kFailed;
    bool written = WriteAll(file, bytes, size);
    const DWORD error = GetLastError();
    if (!CloseHandle(file)) return DoorWrite::kFailed;
    SetLastError(error);
    return written ? DoorWrite::kDone : DoorWrite::kFailed;
}

// A new file beside `target` named by temporary_name.h, created only where
// nothing has the name, so that a link planted there isn't written through.
HANDLE CreateTemporary(const wchar_t* target, wchar_t* temp) {
    for (int tried = 0; tried < kTemporaryNames; ++tried) {
        if (!TemporaryName(target, GetCurrentProcessId(), tried, 255, temp, kLongPathSize)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    FileIdentity identity;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return identity;
}

}  // namespace

bool ResolveTarget(const wchar_t* path, wchar_t* final, DoorTarget& target) {
    target = {DoorKind::kMissing, false};
    HANDLE file = CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_CANT_RESOLVE_FILENAME) return false;
        if (error == ERROR_FILE_NOT_FOUND && ListedButMissing(path)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        // Not there (or not to be seen): written as given, where the system
        // says why it can't be.
        FullPathOf(path, final);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        // NUL, CON, a pipe: by the name given.
        target.kind = DoorKind::kOther;
        CopyName(path, final);
    } else if (GetFileInformationByHandle(file, &info)) {
        target.kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? DoorKind::kFolder : DoorKind::kRegular;
        target.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        // Wine's final name of "W.dat." is "W.dat", another file: a name
        // that leads elsewhere is not taken.
        const DWORD length =
            GetFinalPathNameByHandleW(file, final, kLongPathSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        FileIdentity named;
        if (length == 0 || length >= kLongPathSize || !IdentityOf(final, named) || !(named == IdentityFrom(info)))
            FullPathOf(path, final);
    } else {
        FullPathOf(path, final);
    }
    CloseHandle(file);
    return true;
}

const wchar_t* ShownPath(wchar_t* path) {
    if (std::wcsncmp(path, kLongUncPrefix, kLongUncPrefixLength) == 0) {
        path[kLongUncPrefixLength - 2] = L'\\';
        return path + kLongUncPrefixLength - 2;
    }
    if (std::wcsncmp(path, kLongPrefix, kLongPrefixLength) == 0) return path + kLongPrefixLength;
    return path;
}

// ReplaceFileW keeps an existing target's attributes, ACL and creation
// time, which a move would lose. A target that can't be opened for deletion
// (another program holds it open, or it is a folder) fails before anything
// is touched: under Wine the replace would go ahead and leave a file of its
// own behind. When the replace fails after the target's name was freed
// (1176: the target deleted; 1177: moved aside), the written file is all
// that holds the contents, so it is moved into place, and kept when that
// fails too.
ReplaceOutcome ReplaceWithWritten(const wchar_t* target, const wchar_t* written) {
    HANDLE existing = CreateFileW(target, DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return RemoveWritten(written);
        return MoveFileExW(written, target, kMoveFlags) ? ReplaceOutcome::kReplaced : RemoveWritten(written);
    }
    CloseHandle(existing);
    if (ReplaceFileW(target, written, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return ReplaceOutcome::kReplaced;
    const DWORD error = GetLastError();
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        return RemoveWritten(written);
    return MoveFileExW(written, target, kMoveFlags) ? ReplaceOutcome::kReplaced : ReplaceOutcome::kWrittenKept;
}

DoorWrite TargetRefusal(const wchar_t* path, wchar_t* final, DoorTarget& target) {
    if (!ResolveTarget(path, final, target))
        return GetLastError() == ERROR_CANT_RESOLVE_FILENAME ? DoorWrite::kLinkInALoop : DoorWrite::kLinkToNowhere;
    if (target.kind == DoorKind::kFolder) return DoorWrite::kFolder;
    if (target.read_only) return DoorWrite::kReadOnly;
    return DoorWrite::kDone;
}

DoorWrite WriteWhole(const wchar_t* path, const void* bytes, DWORD size, wchar_t* kept) {
    wchar_t target[kLongPathSize];
    DoorTarget facts;
    const DoorWrite refused = TargetRefusal(path, target, facts);
    if (refused != DoorWrite::kDone) return refused;
    if (facts.kind == DoorKind::kOther) return WriteInto(target, bytes, size);
    // Beside the target, so the move stays on one volume.
    HANDLE file = CreateTemporary(target, kept);
    if (file == INVALID_HANDLE_VALUE) return DoorWrite::kFailed;
    if (!WriteFlushClose(file, bytes, size)) {
        RemoveWritten(kept);
        return DoorWrite::kFailed;
    }
    switch (ReplaceWithWritten(target, kept)) {
    case ReplaceOutcome::kReplaced: return DoorWrite::kDone;
    case ReplaceOutcome::kWrittenKept: return DoorWrite::kWrittenKept;
    case ReplaceOutcome::kTargetUntouched: break;
    }
    return DoorWrite::kFailed;
}

DoorRead ReadBounded(const wchar_t* path, void* buffer, DWORD most, DWORD& got, bool& more, FileIdentity& identity,
                     DWORD pipe_most) {
    got = 0;
    more = false;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DoorRead::kFailed;
    BY_HANDLE_FILE_INFORMATION info;
    DoorRead outcome = DoorRead::kDone;
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_PIPE && pipe_most > 0) {
        outcome = DoorRead::kPipeDone;
        most = pipe_most;
    } else if (type != FILE_TYPE_DISK) {
        outcome = DoorRead::kNotAFile;
    } else if (!GetFileInformationByHandle(file, &info)) {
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
            if (!ReadFile(file, at + got, want, &read, nullptr) && GetLastError() != ERROR_BROKEN_PIPE)
                outcome = DoorRead::kFailed;
            if (outcome != done) break;
            got += read;
        }
        // One byte more says whether the file goes on.
        char next;
        DWORD read = 0;
        if (outcome == done && got == most && ReadFile(file, &next, 1, &read, nullptr)) more = read > 0;
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return outcome;
}

bool IdentityOf(const wchar_t* path, FileIdentity& identity) {
    HANDLE file = CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known) identity = IdentityFrom(info);
    return known;
}
