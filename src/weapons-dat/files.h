// Files in and out. Paths are UTF-8, on Windows too; "-" is standard input
// or output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most read from standard input, and the largest CSV read: far more than
// a Weapons.dat or a CSV of its table needs, and little enough to hold.
constexpr std::size_t kReadLimit = std::size_t{1} << 20;

// "standard input" for "-", else the path, for messages.
std::string InputName(const std::string& path);

// What an input holds. A stream, standard input or a FIFO or pipe by name
// (bash's <(...)), is read to its end and refused past kReadLimit bytes: it
// has no length to tell, and its writer isn't left blocked.
struct Input {
    std::string bytes;    // a file's first `keep` bytes; all of a stream's
    bool more = false;    // whether it goes on past `keep` bytes
    bool stream = false;  // read as it came, not by a name's file
};

// `path` read through the file door (door.h), or standard input for "-". On
// failure `error` says why.
bool ReadInput(const std::string& path, std::size_t keep, Input& input, std::string& error);

// The first `keep` bytes of `path` into `head`, and whether it goes on past
// them, as ReadInput reads it.
bool ReadFileHead(const std::string& path, std::size_t keep, std::string& head, bool& more, std::string& error);

// All of `path`, refused when longer than kReadLimit bytes.
bool ReadSmallFile(const std::string& path, std::string& bytes, std::string& error);

// The exit status of a run whose standard output was closed by its reader,
// as a shell reports a process SIGPIPE ended.
constexpr int kReaderGoneStatus = 141;

// Bytes that a terminal would show as garbage: what they are, and the file
// name its refusal suggests instead.
struct Binary {
    const char* what;
    const char* file;
};
constexpr Binary kWeaponsDatBytes = {"a Weapons.dat", "FILE.dat"};
constexpr Binary kUtf16Csv = {"a UTF-16 CSV (--excel)", "FILE.csv"};

// Whether standard output takes `binary` bytes (null for text): not when
// it is a terminal, `error` then saying why and what to give instead.
bool StandardOutputTakes(const Binary* binary, std::string& error);

// `bytes` on standard output, flushed. `binary` bytes, when given, are
// refused when standard output is a terminal. On failure `error` says why,
// and `gone` is true when it is the reader of a pipe that is gone (| head),
// for which a run ends with kReaderGoneStatus rather than a message.
bool WriteStandardOutput(std::string_view bytes, const Binary* binary, std::string& error, bool& gone);

// At the end of a run: whether everything written to standard output got
// there; `error` and `gone` say why not, as for WriteStandardOutput.
bool StandardOutputDone(std::string& error, bool& gone);
