// The write policy's primitives on Win32 (door_wide.h), each call through
// the table of windows_calls.h. No C++ library: the editor links them.
#include <cstring>
#include <cwchar>

#include "door_wide.h"
#include "temporary_name.h"
#include "windows_calls.h"

namespace {

WindowsCalls& calls = door_windows_calls;

// What a compare reads at a time.
constexpr DWORD kCompareChunk = 4096;
// What a write hands WriteFile at a time, well within a DWORD.
constexpr std::size_t kWriteChunk = 1u << 30;
// The attributes a replaced file passes on; the new file is ARCHIVE, as
// any changed file is, and can't be READONLY, which is refused.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// False with `error` set, for a check of the door's own.
bool FailWith(DWORD error) {
    SetLastError(error);
    return false;
}

// A new file named `temp`, made only where nothing has the name, so that a
// link planted there isn't written through. Shared for deletion alone, so
// that a stop's handler may remove it while no other program reads or
// writes it. INVALID_HANDLE_VALUE when it can't be made.
HANDLE CreateNamed(const wchar_t* temp, DWORD access, DWORD flags) {
    return calls.CreateFileW(temp, access, FILE_SHARE_DELETE, nullptr, CREATE_NEW, flags, nullptr);
}

// TARGET.~NUMBER~ into `backup`; false, as ERROR_FILENAME_EXCED_RANGE, where
// a folder takes no name that long.
bool NumberedName(const wchar_t* target, unsigned long number, wchar_t* backup) {
    if (!BackupName(target, number, backup, kLongPathSize) || std::wcslen(LastPart(backup)) > kLongestPart)
        return FailWith(ERROR_FILENAME_EXCED_RANGE);
    return true;
}

// The highest N of the TARGET.~N~ beside `target`, or 0 when there are none
// (or the folder can't be listed: the exclusive move still keeps every
// earlier one). `scratch` (kLongPathSize characters) takes the pattern.
unsigned long HighestBackup(const wchar_t* target, wchar_t* scratch) {
    if (!BackupName(target, 0, scratch, kLongPathSize)) return 0;
    // TARGET.~0~ as TARGET.~*~.
    scratch[std::wcslen(scratch) - 2] = L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = calls.FindFirstFileW(scratch, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    const wchar_t* base = LastPart(target);
    const std::size_t length = std::wcslen(base);
    unsigned long highest = 0;
    do {
        if (std::wcsncmp(found.cFileName, base, length) != 0) continue;
        const unsigned long number = BackupNumber(found.cFileName + length);
        if (number > highest) highest = number;
    } while (calls.FindNextFileW(search, &found));
    calls.FindClose(search);
    return highest;
}

// Whether process `pid` has ended: no process has the id, or it has exited.
bool ProcessGone(unsigned long pid) {
    if (pid > 0xFFFFFFFFul) return false;
    HANDLE process = calls.OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool exited = calls.WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    calls.CloseHandle(process);
    return exited;
}

// The copy at `aside` to the disk: opened again and flushed. On failure it
// is removed.
bool FlushCopy(const wchar_t* aside) {
    HANDLE file = calls.CreateFileW(aside, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE && WindowsSystem::Close(file, calls.FlushFileBuffers(file) != 0)) return true;
    WindowsSystem::Remove(aside);
    return false;
}

}  // namespace

PolicyOutcome WindowsSystem::ResolveRefusal() {
    const DWORD error = GetLastError();
    if (error == ERROR_CANT_RESOLVE_FILENAME) return PolicyOutcome::kLinkInALoop;
    return error == ERROR_FILE_NOT_FOUND ? PolicyOutcome::kLinkToNowhere : PolicyOutcome::kFailed;
}

bool WindowsSystem::HoldsBytes(const wchar_t* name, const DoorTarget& target, const void* bytes, std::size_t size) {
    if (target.size != size) return false;
    HANDLE file = calls.CreateFileW(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char* expected = static_cast<const char*>(bytes);
    char chunk[kCompareChunk];
    std::size_t at = 0;
    bool same = true;
    for (DWORD read = 1; same && read > 0;) {
        same = calls.ReadFile(file, chunk, kCompareChunk, &read, nullptr) && read <= size - at &&
               std::memcmp(chunk, expected + at, read) == 0;
        at += read;
    }
    calls.CloseHandle(file);
    return same && at == size;
}

// Each file beside `name` that a write to it makes, but this run's, to
// `each` with its run's process id and whether it is an old file kept aside.
void WindowsSystem::ForEachLeftover(const wchar_t* name, void* context,
                                    void (*each)(void*, const wchar_t*, unsigned long, bool)) {
    const wchar_t* base = LastPart(name);
    const std::size_t folder = static_cast<std::size_t>(base - name);
    static const wchar_t kPattern[] = L"*.*";
    wchar_t path[kLongPathSize];
    if (folder + sizeof kPattern / sizeof kPattern[0] > kLongPathSize) return;
    std::wmemcpy(path, name, folder);
    std::wmemcpy(path + folder, kPattern, sizeof kPattern / sizeof kPattern[0]);
    WIN32_FIND_DATAW found;
    HANDLE search = calls.FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        bool aside = false;
        const unsigned long pid = LeftoverPid(found.cFileName, base, kLongestPart, &aside);
        const std::size_t length = std::wcslen(found.cFileName);
        if (pid == 0 || pid == GetCurrentProcessId() || folder + length >= kLongPathSize) continue;
        std::wmemcpy(path + folder, found.cFileName, length + 1);
        each(context, path, pid, aside);
    } while (calls.FindNextFileW(search, &found));
    calls.FindClose(search);
}

bool WindowsSystem::RunGone(unsigned long pid) { return ProcessGone(pid); }

// What a file is, for telling an old file kept aside from its target: its
// identity, size and last write; false when it can't be told.
bool FactsOf(const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file = calls.CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = calls.GetFileInformationByHandle(file, &info) != 0;
    calls.CloseHandle(file);
    return known;
}

// Whether `a` and `b` are one file, or a copy of it: the same size and last
// write (a copy keeps its times, and a replace makes a new file).
bool WindowsSystem::SameFile(const wchar_t* a, const wchar_t* b) {
    BY_HANDLE_FILE_INFORMATION fa, fb;
    if (!FactsOf(a, fa) || !FactsOf(b, fb)) return false;
    if (fa.dwVolumeSerialNumber == fb.dwVolumeSerialNumber && fa.nFileIndexHigh == fb.nFileIndexHigh &&
        fa.nFileIndexLow == fb.nFileIndexLow)
        return true;
    return fa.nFileSizeHigh == fb.nFileSizeHigh && fa.nFileSizeLow == fb.nFileSizeLow &&
           fa.ftLastWriteTime.dwLowDateTime == fb.ftLastWriteTime.dwLowDateTime &&
           fa.ftLastWriteTime.dwHighDateTime == fb.ftLastWriteTime.dwHighDateTime;
}

// Whether `aside` is the highest backup of `target` already, under another
// name; `scratch` takes that backup's name.
bool WindowsSystem::Numbered(const wchar_t* aside, const wchar_t* target, wchar_t* scratch) {
    const unsigned long highest = ::HighestBackup(target, scratch);
    FileIdentity ia, ib;
    return highest > 0 && NumberedName(target, highest, scratch) && IdentityOf(aside, ia) && IdentityOf(scratch, ib) &&
           ia == ib;
}

unsigned long WindowsSystem::HighestBackup(const wchar_t* target, wchar_t* scratch) {
    return ::HighestBackup(target, scratch);
}

bool WindowsSystem::RemoveName(const wchar_t* name) { return calls.DeleteFileW(name) != 0; }

bool WindowsSystem::NameBeside(const wchar_t* target, int tried, bool aside, wchar_t* name) {
    return TemporaryName(target, GetCurrentProcessId(), tried, kLongestPart, name, kLongPathSize, aside) ||
           FailWith(ERROR_FILENAME_EXCED_RANGE);
}

bool WindowsSystem::Taken() { return ::Taken(GetLastError()); }

bool WindowsSystem::CreateTemporary(const wchar_t* temp, HANDLE& file) {
    file = CreateNamed(temp, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
    return file != INVALID_HANDLE_VALUE;
}

bool WindowsSystem::Write(HANDLE file, const void* bytes, std::size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(size < kWriteChunk ? size : kWriteChunk);
        if (!calls.WriteFile(file, at, want, &written, nullptr) || written == 0) return false;
        at += written;
        size -= written;
    }
    return true;
}

// The replaced file's creation time and attributes; a new file's as the
// system gives them.
bool WindowsSystem::TakeAttributes(HANDLE file, const wchar_t* temp, const DoorTarget& target) {
    if (target.kind != TargetKind::kRegular) return true;
    if (!calls.SetFileTime(file, &target.created, nullptr, nullptr)) return false;
    const DWORD kept = target.attributes & kKeptAttributes;
    return kept == 0 || calls.SetFileAttributesW(temp, kept | FILE_ATTRIBUTE_ARCHIVE);
}

bool WindowsSystem::Flush(HANDLE file) { return calls.FlushFileBuffers(file) != 0; }

// A close that fails after a good write fails the write: its bytes may not
// have reached the disk.
bool WindowsSystem::Close(HANDLE file, bool written) {
    const DWORD error = GetLastError();
    if (!calls.CloseHandle(file)) return false;
    SetLastError(error);
    return written;
}

void WindowsSystem::Remove(const wchar_t* name) {
    const DWORD error = GetLastError();
    calls.DeleteFileW(name);
    SetLastError(error);
}

void WindowsSystem::CopyName(const wchar_t* from, wchar_t* to) {
    const std::size_t length = std::wcslen(from);
    const std::size_t kept = length < kLongPathSize ? length : kLongPathSize - 1;
    std::wmemcpy(to, from, kept);
    to[kept] = L'\0';
}

// Into a device or a pipe, as a shell's redirection writes: replacing it
// would leave a plain file where the device was, and a reader waiting.
bool WindowsSystem::WriteInto(const wchar_t* name, const void* bytes, std::size_t size) {
    HANDLE file = calls.CreateFileW(name, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    return file != INVALID_HANDLE_VALUE && Close(file, Write(file, bytes, size));
}

// The number the backup is to take, after the highest there, in `backup`;
// false where its name wouldn't fit.
bool WindowsSystem::FirstNumber(const wchar_t* target, wchar_t* backup, unsigned long& number) {
    number = ::HighestBackup(target, backup) + 1;
    return NumberedName(target, number, backup);
}

// The old file under the name `aside` beside it: a hard link where the
// volume makes one (FAT has none), else a copy, which keeps its attributes
// and times, flushed.
bool WindowsSystem::KeepAside(const wchar_t* target, const DoorTarget&, const wchar_t* aside) {
    if (calls.CreateHardLinkW(aside, target, nullptr)) return true;
    if (::Taken(GetLastError())) return false;
    return calls.CopyFileW(target, aside, TRUE) && FlushCopy(aside);
}

// One step, which another program's handle to the target, or its read-only
// attribute, refuses.
bool WindowsSystem::Replace(const wchar_t* temp, const wchar_t* target, const DoorTarget&) {
    return calls.MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The backup kept aside given its number, moved only where nothing has the
// name, so that no earlier backup is replaced; the next number while one is
// taken.
bool WindowsSystem::Number(const wchar_t* aside, const wchar_t* target, wchar_t* backup, unsigned long number) {
    for (int tried = 0; tried < kBackupNames; ++tried, ++number) {
        if (!NumberedName(target, number, backup)) return false;
        if (calls.MoveFileExW(aside, backup, MOVEFILE_WRITE_THROUGH)) return true;
        if (!::Taken(GetLastError())) return false;
    }
    return FailWith(ERROR_FILE_EXISTS);
}

// The temporary really made, and gone again as its handle closes: a folder
// that takes no new file, or a name the system refuses, is refused here.
bool WindowsSystem::CouldCreate(const wchar_t* temp, HANDLE& file) {
    file = CreateNamed(temp, GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool closed = Close(file, true);
    file = INVALID_HANDLE_VALUE;
    return closed;
}

// The target opened for deletion, as the move would: another program's
// handle that doesn't share it refuses it.
bool WindowsSystem::CouldReplace(const wchar_t*, const wchar_t* target, const DoorTarget& facts) {
    if (facts.kind != TargetKind::kRegular) return true;
    HANDLE file = calls.CreateFileW(target, DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    return file != INVALID_HANDLE_VALUE && Close(file, true);
}
