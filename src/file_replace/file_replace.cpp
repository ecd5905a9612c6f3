#include "file_replace.h"

#include "platform_files.h"

namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The written file goes; the reason of the failure before it stays.
ReplaceOutcome RemoveWritten(const wchar_t* written) {
    const DWORD error = GetLastError();
    DeleteFileW(written);
    SetLastError(error);
    return ReplaceOutcome::kTargetUntouched;
}

}  // namespace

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
