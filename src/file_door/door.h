// weapons-dat's side of the file door: UTF-8 names on both systems (on
// Windows through door_wide.h, the editor's own calls), each failure in
// words. Every file the tool reads or writes by name passes here, so that a
// write never lands on a file the run read, unless the command says it may.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Up to `most` bytes of the file at `path` into `bytes`, and whether the
// file goes on past them. A FIFO or a pipe by name (bash's <(...), /dev/fd/63)
// is read as it comes, waiting for its writer, up to `stream_most` bytes, and
// `stream` says so. Folders and devices are refused: a device may never end,
// or never start. The file is remembered as one the run read. On failure
// `error` is "cannot read PATH: REASON".
bool ReadFromFile(const std::string& path, std::size_t most, std::size_t stream_most, std::string& bytes, bool& more,
                  bool& stream, std::string& error);

// The file at `path`, once read, may be written over: the one a command
// documents changing in place.
void MayWriteOver(const std::string& path);

// `bytes` to `path`, whole or not at all: written to a new file beside it,
// flushed to the disk, then moved over it. Through a symbolic link the file
// it leads to is replaced, keeping its permissions and owner (on Windows its
// attributes); a device or a pipe is written into. Refused: a folder, a
// read-only file, a link that leads nowhere or in a loop, and a file the run
// read but for the one MayWriteOver names. On failure `error` is "cannot
// write PATH: REASON", and names the new file when the replace lost the old
// one's name; `note` says what was written but not kept (an owner), or is
// left empty.
bool WriteToFile(const std::string& path, std::string_view bytes, std::string& error, std::string& note);

// Whether each write from now on that replaces an existing regular file
// first keeps the old one beside the file replaced (through a link, the file
// it leads to) as NAME.~N~, N the number after the highest there (1 for the
// first): a hard link where the system makes one, so the same bytes, mode
// and times, else a copy with its mode, times and, where it may, its owner.
// Made only where nothing has its name, never over an earlier one; a write
// that fails or is refused keeps none. Off until a run turns it on.
void KeepBackups(bool keep);

// Whether WriteToFile would write `path`: false, with its `error`, for each
// target it refuses and for a folder that doesn't let a new file in; nothing
// is made. `replaces` says whether the write would replace a regular file
// there (which can then be read as it is now).
bool WouldWrite(const std::string& path, bool& replaces, std::string& error);

// Whether writes to `a` and to `b` would land in one file.
bool NameOneFile(const std::string& a, const std::string& b);

// The system's reason for the last failed call, in words.
std::string SystemReason();
