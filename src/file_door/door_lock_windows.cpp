// The Windows half's locks: TARGET.lock beside the file updated, made new
// and open with no sharing, so that another run's open fails while this one
// holds it, and deleted on close, so that the system removes it when the run
// ends in any way, killed too. The run's PID in it tells a lock left by a
// power cut from someone's file that has its name.
#include <windows.h>

#include <string>
#include <vector>

#include "door.h"
#include "door_lock.h"
#include "windows_reason.h"
#include "door_wide.h"
#include "temporary_name.h"
#include "wide_text.h"

namespace {

struct HeldLock {
    std::wstring name;
    HANDLE file = INVALID_HANDLE_VALUE;
};

HeldLock held[kLockSlots];

void SleepFor(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

// `name` as a person reads it, without the "\\?\" form.
std::string Shown(const std::wstring& name) {
    std::vector<wchar_t> copy(name.begin(), name.end());
    copy.push_back(L'\0');
    return Utf8Text(ShownPath(copy.data()));
}

// Whether the process `pid` has surely ended: none has that number, or the
// one that has it has exited.
bool RunGone(unsigned long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Puts this run's PID in its new lock file, open as `file`; false, with
// GetLastError() set, when it can't.
bool WritePid(HANDLE file) {
    const std::string pid = LockContents(GetCurrentProcessId());
    DWORD written = 0;
    if (!WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr)) return false;
    if (written == pid.size()) return true;
    SetLastError(ERROR_DISK_FULL);
    return false;
}

enum class Found { kGone, kHeld, kRemoved, kNotALock, kFailed };

// What is at `lock`, which a new lock couldn't take: kHeld while a run has
// it open, kGone once it has let go. Open to no one, it is a lock no run
// holds, as the system didn't remove it (a power cut, a crash of the
// system): removed (kRemoved), with `stopped` whether its PID names a run
// that is surely gone. Any other file is left as it is (kNotALock); kFailed
// with GetLastError() set.
Found LookAt(const wchar_t* lock, bool& stopped) {
    HANDLE file = CreateFileW(lock, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_SHARING_VIOLATION) return Found::kHeld;
        return reason == ERROR_FILE_NOT_FOUND ? Found::kGone : Found::kFailed;
    }
    char bytes[32];
    DWORD got = 0;
    unsigned long pid = 0;
    const bool read = ReadFile(file, bytes, sizeof bytes, &got, nullptr) != 0;
    const DWORD reason = GetLastError();
    CloseHandle(file);
    if (!read) return SetLastError(reason), Found::kFailed;
    if (!ReadLock(bytes, got, pid)) return Found::kNotALock;
    stopped = stopped || (pid != 0 && RunGone(pid));
    // Another run that found it too may have removed it first, and then
    // holds its own lock here, which no call can remove.
    if (DeleteFileW(lock)) return Found::kRemoved;
    const DWORD failed = GetLastError();
    if (failed == ERROR_SHARING_VIOLATION) return Found::kHeld;
    return failed == ERROR_FILE_NOT_FOUND ? Found::kGone : (SetLastError(failed), Found::kFailed);
}

// Whether this run holds `lock` already; names compare in any case, as the
// file system does.
bool HeldAlready(const wchar_t* lock) {
    for (const HeldLock& slot : held)
        if (slot.file != INVALID_HANDLE_VALUE &&
            CompareStringOrdinal(slot.name.c_str(), -1, lock, -1, TRUE) == CSTR_EQUAL)
            return true;
    return false;
}

// A free place in `held`, or null.
HeldLock* FreeSlot() {
    for (HeldLock& slot : held)
        if (slot.file == INVALID_HANDLE_VALUE) return &slot;
    return nullptr;
}

}  // namespace

bool LockForUpdate(const std::string& path, std::vector<std::string>& leftovers, std::string& error) {
    const std::wstring wide = WideText(path);
    std::vector<wchar_t> file(kLongPathSize, L'\0'), lock(kLongPathSize, L'\0');
    DoorTarget target;
    if (!ResolveTarget(wide.c_str(), file.data(), target)) {
        // A link that leads nowhere: the write refuses it, beside the link.
        file.assign(wide.begin(), wide.end());
        file.resize(kLongPathSize, L'\0');
    } else if (target.kind == TargetKind::kOther || target.kind == TargetKind::kFolder) {
        // Written into, or refused: neither is replaced, so neither has a lock.
        return true;
    }
    if (!LockName(file.data(), kLongestPart, lock.data(), lock.size())) {
        error = LockNotMade(path, Shown(lock.data()), WindowsReason(ERROR_FILENAME_EXCED_RANGE));
        return false;
    }
    if (HeldAlready(lock.data())) return true;
    HeldLock* slot = FreeSlot();
    if (!slot) {
        error = LockNotMade(path, Shown(lock.data()), kTooMany);
        return false;
    }
    // Not through a link planted at its name, which would lead the write of
    // the PID elsewhere, and made here, so that deleting it on close never
    // deletes someone's file.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT;
    const std::string shown = Shown(lock.data());
    LockWait wait;
    bool stopped = false;
    HANDLE handle;
    while ((handle = CreateFileW(lock.data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr)) ==
           INVALID_HANDLE_VALUE) {
        DWORD reason = GetLastError();
        if (reason == ERROR_FILE_EXISTS) {
            switch (LookAt(lock.data(), stopped)) {
            case Found::kRemoved: continue;
            // Let go meanwhile, maybe to another run: tried again after a
            // wait, as the runs that take turns may go on for a while.
            case Found::kGone:
            case Found::kHeld: reason = ERROR_SHARING_VIOLATION; break;
            case Found::kNotALock: error = LockNotMade(path, shown, kNotALock); return false;
            case Found::kFailed: reason = GetLastError(); break;
            }
        }
        if (reason != ERROR_SHARING_VIOLATION) {
            error = LockNotMade(path, shown, WindowsReason(reason));
            return false;
        }
        if (!WaitLonger(wait, SleepFor)) {
            error = LockBusy(path);
            return false;
        }
    }
    if (!WritePid(handle)) {
        error = LockNotMade(path, shown, WindowsReason(GetLastError()));
        CloseHandle(handle);
        return false;
    }
    if (stopped) leftovers.push_back(LockLeftover(shown));
    // Not held for a stop: no other call may delete a file open without
    // sharing, and the system deletes it as the run ends.
    slot->name = lock.data();
    slot->file = handle;
    return true;
}

void ReleaseLocks() {
    for (HeldLock& slot : held) {
        if (slot.file == INVALID_HANDLE_VALUE) continue;
        CloseHandle(slot.file);
        slot.file = INVALID_HANDLE_VALUE;
    }
}
