// The file door on the Win32 file calls (natively, the headless stand-in's):
// every file the editor reads or saves, and every one weapons-dat.exe does,
// goes through here, each call through the table of windows_calls.h. Wide
// names in fixed buffers and no C++ library, so the editor stays small;
// weapons-dat's UTF-8 side (door.h) sits on top.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_identity.h"
#include "platform_files.h"
#include "write_policy.h"

// The longest name a file call takes in the "\\?\" form, its NUL included:
// the size of every name buffer the door fills.
constexpr DWORD kLongPathSize = 32768;

// What stands where a write lands.
struct DoorTarget {
    TargetKind kind;
    bool read_only;
    // A regular file's attributes, creation time and length.
    DWORD attributes;
    FILETIME created;
    std::uint64_t size;
};

// Where a write to `path` lands. `final` (kLongPathSize characters) gets the
// file a link leads to as the system names it, "\\?\" kept, so that no later
// call rewrites the name (a trailing dot or space, a name past MAX_PATH);
// the full path as given when nothing is there yet, or for a device. False
// for a link that leads nowhere, GetLastError() then
// ERROR_CANT_RESOLVE_FILENAME for a loop and ERROR_FILE_NOT_FOUND otherwise,
// and for a file that is there but can't be looked at, with the system's
// reason.
bool ResolveTarget(const wchar_t* path, wchar_t* final, DoorTarget& target);

// `path` as a person reads it, without the "\\?\" the system puts first
// ("\\?\UNC\server\x" is "\\server\x"): for messages only, never for a call.
const wchar_t* ShownPath(wchar_t* path);

// The primitives of the write policy (write_policy.h) on Win32. Each that
// returns false leaves GetLastError() as the failed call set it. The
// replace is one MoveFileExW, which keeps no ACL: the new file has the
// permissions any new file in its folder gets, and the old one's attributes
// and creation time, given before the move.
struct WindowsSystem {
    using Char = wchar_t;
    using File = HANDLE;
    using Target = DoorTarget;
    static constexpr std::size_t kNameSize = kLongPathSize;

    static bool Resolve(const wchar_t* path, DoorTarget& target, wchar_t* name) {
        return ResolveTarget(path, name, target);
    }
    static PolicyOutcome ResolveRefusal();
    static bool HoldsBytes(const wchar_t* name, const DoorTarget& target, const void* bytes, std::size_t size);
    static void ForEachLeftover(const wchar_t* name, void* context,
                                void (*each)(void*, const wchar_t*, unsigned long, bool));
    static bool RunGone(unsigned long pid);
    static bool SameFile(const wchar_t* a, const wchar_t* b);
    static bool Numbered(const wchar_t* aside, const wchar_t* target, wchar_t* scratch);
    static unsigned long HighestBackup(const wchar_t* target, wchar_t* scratch);
    static bool RemoveName(const wchar_t* name);
    static bool CreateTemporary(const wchar_t* target, int first, wchar_t* temp, HANDLE& file);
    static bool Write(HANDLE file, const void* bytes, std::size_t size);
    static bool TakeAttributes(HANDLE file, const wchar_t* temp, const DoorTarget& target);
    static bool Flush(HANDLE file);
    static bool Close(HANDLE file, bool written);
    static void Remove(const wchar_t* name);
    static void CopyName(const wchar_t* from, wchar_t* to);
    static bool WriteInto(const wchar_t* name, const void* bytes, std::size_t size);
    static bool KeepAside(const wchar_t* target, const DoorTarget& facts, const wchar_t* temp, wchar_t* aside,
                          wchar_t* backup, unsigned long& number);
    static bool Replace(const wchar_t* temp, const wchar_t* target, const DoorTarget& facts);
    static bool Number(const wchar_t* aside, const wchar_t* target, wchar_t* backup, unsigned long number);
    // MOVEFILE_WRITE_THROUGH returns only once the new name is on the disk.
    static bool SyncFolder(const wchar_t*) { return true; }

    // The dry run's: each asks the system what the step would meet.
    static bool CouldCreate(const wchar_t* target, wchar_t* temp, HANDLE& file);
    static bool CouldKeepAside(const wchar_t* target, const DoorTarget& facts, const wchar_t* temp, wchar_t* aside,
                               wchar_t* backup, unsigned long& number);
    static bool CouldReplace(const wchar_t* temp, const wchar_t* target, const DoorTarget& facts);
};

enum class DoorRead {
    kDone,
    kFailed,  // GetLastError() says why
    kFolder,
    kNotAFile,  // a device, or a pipe where none is read: it may never end, or never start
    kPipeDone,  // a pipe, read as it came; it has no identity
};

// Up to `most` bytes of the file at `path` into `buffer`: `got` is how many
// there were, `more` whether the file goes on past them, `identity` the file
// read. Only what was read counts: a file that shrinks meanwhile gives fewer.
// A pipe (\\.\pipe\NAME) is refused, or with `pipe_most` read to its end, up
// to that many bytes; `buffer` holds the larger of the two.
DoorRead ReadBounded(const wchar_t* path, void* buffer, DWORD most, DWORD& got, bool& more, FileIdentity& identity,
                     DWORD pipe_most = 0);

// Which file `path` names, links followed; false when none.
bool IdentityOf(const wchar_t* path, FileIdentity& identity);
