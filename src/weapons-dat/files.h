// Files in and out. Paths are UTF-8, on Windows too; "-" is standard input
// or output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most read from standard input, and the largest CSV read: far more than
// a Weapons.dat or a CSV of its table needs, and little enough to hold.
constexpr std::size_t kReadLimit = std::size_t{1} << 20;

// "standard input" for "-", else the path, for messages.
std::string InputName(const std::string& path);

// The system's reason for the last failed call, in words.
std::string SystemReason();

// The first `keep` bytes of `path` into `head`, and its whole length, without
// reading further. Devices and pipes by name are refused (they may never
// end, or never start); standard input is read to its end, refused past
// kReadLimit bytes. On failure `error` says why.
bool ReadFileHead(const std::string& path, std::size_t keep, std::string& head, std::uint64_t& length,
                  std::string& error);

// Whether `a` and `b` name one existing file; never for standard input or
// output.
bool IsSameFile(const std::string& a, const std::string& b);

// All of `path`, refused when longer than kReadLimit bytes.
bool ReadSmallFile(const std::string& path, std::string& bytes, std::string& error);

// Writes `bytes` to a new file beside `path` and moves it over `path`, so
// `path` is either untouched or whole. A symbolic link is followed, so the
// file it points to is replaced, and an existing file keeps its permission
// bits (on Windows, its attributes). A device or a pipe is written into, as
// a shell's redirection does; a folder, a read-only file and a link that
// leads nowhere are refused. On failure `error` says why and no temporary
// file is left, unless the replace lost the old file: then the temporary
// file holds the new contents and `error` names it.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// The exit status of a run whose standard output was closed by its reader,
// as a shell reports a process SIGPIPE ended.
constexpr int kReaderGoneStatus = 141;

// `bytes` on standard output, flushed. A Weapons.dat (`binary`) is refused
// when standard output is a terminal. On failure `error` says why; when the
// reader of a pipe is gone, the run ends quietly with kReaderGoneStatus.
bool WriteStandardOutput(std::string_view bytes, bool binary, std::string& error);

// At the end of a run: whether everything written to standard output got
// there; `error` says why not.
bool StandardOutputDone(std::string& error);
