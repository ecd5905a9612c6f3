// The file door on the Win32 file calls (natively, the headless stand-in's):
// every file the editor reads or saves, and every one weapons-dat.exe does,
// goes through here. Wide names in fixed buffers and no C++ library, so the
// editor stays small; weapons-dat's UTF-8 side (door.h) sits on top.
#pragma once

#include <cstdint>

#include "file_identity.h"
#include "platform_files.h"

// The longest name a file call takes in the "\\?\" form, its NUL included:
// the size of every name buffer the door fills.
constexpr DWORD kLongPathSize = 32768;

enum class DoorKind {
    kMissing,
    kRegular,
    kFolder,
    kOther,  // a device or a pipe: written into, never replaced
};

struct DoorTarget {
    DoorKind kind;
    bool read_only;
};

// Where a write to `path` lands. `final` (kLongPathSize characters) gets the
// file a link leads to as the system names it, "\\?\" kept, so that no later
// call rewrites the name (a trailing dot or space, a name past MAX_PATH);
// the full path as given when nothing is there yet, or for a device. False
// for a link that leads nowhere: GetLastError() is then
// ERROR_CANT_RESOLVE_FILENAME for a loop, ERROR_FILE_NOT_FOUND otherwise.
bool ResolveTarget(const wchar_t* path, wchar_t* final, DoorTarget& target);

// `path` as a person reads it, without the "\\?\" the system puts first
// ("\\?\UNC\server\x" is "\\server\x"): for messages only, never for a call.
const wchar_t* ShownPath(wchar_t* path);

// Puts `written` (a finished file beside the target) in `target`'s place.
enum class ReplaceOutcome {
    // target now has the new contents
    kReplaced,
    // failed before the target was touched; `written` removed
    kTargetUntouched,
    // the target is gone or left as it was, and `written` still holds the
    // new contents: name it to the user
    kWrittenKept,
};
// On failure GetLastError() says why.
ReplaceOutcome ReplaceWithWritten(const wchar_t* target, const wchar_t* written);

enum class DoorWrite {
    kDone,
    // Refused before anything was written.
    kLinkInALoop,
    kLinkToNowhere,
    kFolder,
    kReadOnly,
    // A call failed (GetLastError() says which way); the target as it was and
    // no new file left.
    kFailed,
    // The target lost its name; `kept` holds the new contents.
    kWrittenKept,
};

// What a write to `path` refuses before anything is made (a link that leads
// nowhere or in a loop, a folder, a read-only file), or kDone; `final` and
// `target` as ResolveTarget fills them.
DoorWrite TargetRefusal(const wchar_t* path, wchar_t* final, DoorTarget& target);

// `size` bytes to `path`, whole or not at all: written to a new file beside
// the file it names (through a link, the file the link leads to), flushed to
// the disk, then put in its place, keeping its attributes. A device or a
// pipe is written into. `kept` has kLongPathSize characters.
DoorWrite WriteWhole(const wchar_t* path, const void* bytes, DWORD size, wchar_t* kept);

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
