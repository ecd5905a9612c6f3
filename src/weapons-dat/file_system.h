// What files.cpp asks of the system, one half for POSIX and one for Windows.
// Paths are UTF-8 on both.
#pragma once

#include <cstdint>
#include <string>

namespace file_system {

// What a path names, links followed.
enum class Kind {
    kMissing,
    kRegular,
    kFolder,
    kOther,  // a device or a pipe: written into, never replaced
};

struct Target {
    std::string path;  // the file a link points to, so that it is replaced, not the link
    Kind kind;
    bool read_only;  // no one may write it (no write bit; Windows' read-only attribute)
};

// Where a write to `path` goes; false, with `reason`, for a link that leads
// nowhere: a loop, or one whose end is missing. Windows can't always say
// what a dangling link points to, so there it is only "leads nowhere".
inline constexpr char kLinkInALoop[] = "a symbolic link in a loop";
inline constexpr char kLinkToNowhere[] = "a symbolic link that leads nowhere";
bool FindTarget(const std::string& path, Target& target, std::string& reason);

struct FileFacts {
    bool regular;
    bool folder;
    std::uint64_t size;
};
bool Facts(int fd, FileFacts& facts);

// open() of a UTF-8 path.
int Open(const std::string& path, int flags, int mode = 0);
bool IsFolder(const std::string& path);
// Whether two paths name one existing file, through links and other names.
bool SameFile(const std::string& a, const std::string& b);
void Remove(const std::string& path);
int FlushToDisk(int fd);

// The new file gets the permission bits of the one it replaces.
int KeepMode(int fd, const std::string& target);

unsigned long ProcessId();

// Whether the last failed write to standard output failed because its
// reader is gone (a pipe closed early).
bool ReaderGone();

// Whether standard output is a terminal (on Windows a console), as it was
// when the run started.
bool StandardOutputIsTerminal();

// Puts the finished file `temp` in `target`'s place. On failure `error` is
// "cannot write SHOWN: REASON" and no temporary file is left, or it names
// `temp` when that holds the only copy of the new contents.
bool MoveOver(const std::string& temp, const std::string& target, const std::string& shown, std::string& error);

}  // namespace file_system
