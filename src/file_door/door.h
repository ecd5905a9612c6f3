// weapons-dat's side of the file door: UTF-8 names on both systems (on
// Windows through door_wide.h, the editor's own calls), each failure in
// words. Every file the tool reads or writes by name passes here, so that a
// write never lands on a file the run read, unless the command says it may.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Up to `most` bytes of the file at `path` into `bytes`, and whether the
// file goes on past them. A FIFO or a pipe by name (bash's <(...), /dev/fd/63)
// is read as it comes, waiting for its writer, up to `stream_most` bytes, and
// `stream` says so. Folders and devices are refused: a device may never end,
// or never start. The file is remembered as one the run read. On failure
// `error` is "cannot read PATH: REASON".
bool ReadFromFile(const std::string& path, std::size_t most, std::size_t stream_most, std::string& bytes, bool& more,
                  bool& stream, std::string& error);

// The first `most` bytes of the regular file at `path`, to judge what a
// write there would replace; not remembered as a file the run read, so the
// write may follow. False when no regular file is there (nothing, a folder,
// a FIFO, a device: none is opened for reading) or it can't be read.
bool ReadTargetHead(const std::string& path, std::size_t most, std::string& head);

// Standard input, when it is a regular file (`< FILE`), remembered as one
// the run read, so that no output lands on it.
void RememberStandardInput();

// The file at `path`, once read, may be written over: the one a command
// documents changing in place. "-" is standard input, never a file of that
// name, and is never written over.
void MayWriteOver(const std::string& path);

// What a write did besides putting its bytes in place, for the run's
// outcome lines.
struct WriteDone {
    // The target held these bytes already: nothing was made, no backup kept.
    bool unchanged = false;
    // Set by WouldWrite: nothing is at the target, so the write would make it.
    bool creates = false;
    // The backup kept of the old file, as named to the user (beside the
    // path written, where that names the file itself), or "": always "" for
    // a dry run, which keeps none.
    std::string backup;
    // What was written but not kept (an owner), or "".
    std::string note;
    // One line for each file a stopped run left beside the target: removed,
    // or left where it can't be told whether its run is gone.
    std::vector<std::string> leftovers;
};

// `bytes` to `path`, whole or not at all: written to a new file beside it,
// flushed to the disk, then moved over it in one step, and the folder
// synced, so that after any stop the target is old or new and after a true
// return it stays new through a power cut. Through a symbolic link the file
// it leads to is replaced, keeping its permissions and owner (on Windows its
// attributes and creation time); a device or a pipe is written into. A
// regular file that holds `bytes` already is left alone (`done.unchanged`).
// Returns false, with `error` "cannot write PATH: REASON", for a folder, a
// read-only file, a link that leads nowhere or in a loop, a file the run
// read but for the one MayWriteOver names, and any failed call; the target
// is then as it was and nothing the write made is left.
bool WriteToFile(const std::string& path, std::string_view bytes, WriteDone& done, std::string& error);

// Whether WriteToFile(path, bytes) would write: the same steps with calls
// that make nothing, so that it refuses what the write would refuse, with
// the same `error`. `done.unchanged` says the target holds `bytes` already;
// `replaces` whether a regular file there would be replaced (which can then
// be read as it is now).
bool WouldWrite(const std::string& path, std::string_view bytes, bool& replaces, WriteDone& done, std::string& error);

// Holds `path` for this run's read-to-replace span, so that another run
// updating the same file waits for it rather than dropping its write: a lock
// file beside it (through a link, beside the file it leads to), removed at
// exit and on a stop. A lock of a run that is gone is taken over and named
// in `leftovers`. Returns false, with `error` "another run is writing PATH",
// when another run still holds it after kLockWaitMilliseconds, or with the
// system's reason when the lock can't be made.
bool LockForUpdate(const std::string& path, std::vector<std::string>& leftovers, std::string& error);

// The longest a run waits for another's lock.
constexpr int kLockWaitMilliseconds = 20000;

// Removes this run's lock files; at exit, and by a stop's handler.
void ReleaseLocks();

// Makes SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and a
// closed console) remove the files this run is making and its locks, then
// end the run as the signal would have.
void CleanUpOnStop();

// Whether each write from now on that replaces an existing regular file
// first keeps the old one beside the file replaced (through a link, the file
// it leads to) as NAME.~N~, N the number after the highest there (1 for the
// first): a hard link where the system makes one, so the same bytes, mode
// and times, else a copy with its mode, times and, where it may, its owner.
// Made only where nothing has its name, never over an earlier one; a write
// that fails or is refused keeps none. Off until a run turns it on.
void KeepBackups(bool keep);

// Whether writes to `a` and to `b` would land in one file.
bool NameOneFile(const std::string& a, const std::string& b);

// The system's reason for the last failed call, in words.
std::string SystemReason();
