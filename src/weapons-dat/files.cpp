/*
 * Reads input from a named file or standard input under a size limit, and writes standard output,
 * refusing binary bytes on a terminal and telling a closed pipe from other write failures.
 * ReadInput is the base that ReadFileHead cuts to a head and ReadSmallFile limits to kReadLimit
 * bytes. Failures come back as false with the reason in `error`, and for writes `gone` when the
 * pipe's reader has gone.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "door.h"
#include "file_system.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// All of standard input, up to a byte past kReadLimit.
bool ReadStandardInput(std::string& bytes, std::string& error) {
    bytes.clear();
    char buffer[4096];
    // Reading stops once more than kReadLimit bytes are held: enough for ReadInput to refuse the
    // input, and the rest is never read.
    while (bytes.size() <= kReadLimit) {
        const auto got = read(0, buffer, static_cast<unsigned>(sizeof buffer));
        // A read cut short by a signal is tried again, not taken as a failure.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read standard input: " + SystemReason();
            return false;
        }
        // A read of zero bytes is the end of input.
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// Why a write to standard output failed, read before another call changes
// the system's last error.
void StandardOutputFailed(std::string& error, bool& gone) {
    gone = file_system::ReaderGone();
    error = "cannot write standard output: " + SystemReason();
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

bool ReadInput(const std::string& path, std::size_t keep, Input& input, std::string& error) {
    // Reset first, so a failed read leaves no bytes or flags from an earlier one.
    input = {};
    if (path == "-") {
        input.stream = true;
        RememberStandardInput();
        if (!ReadStandardInput(input.bytes, error)) return false;
    } else if (!ReadFromFile(path, keep, kReadLimit + 1, input.bytes, input.more, input.stream, error)) {
        return false;
    }
    // For a file read by name, ReadFromFile has set `more`; only a stream needs the check and
    // `more` worked out here.
    if (!input.stream) return true;
    if (input.bytes.size() > kReadLimit) {
        error = "cannot read " + InputName(path) + ": more than " + std::to_string(kReadLimit) +
                " bytes, more than a Weapons.dat or a CSV of it needs (give a bigger file by its name)";
        return false;
    }
    // A stream keeps all its bytes: with `keep` 100 and 150 bytes read, `more` is true and all 150
    // stay.
    input.more = input.bytes.size() > keep;
    return true;
}

bool ReadFileHead(const std::string& path, std::size_t keep, std::string& head, bool& more, std::string& error) {
    Input input;
    if (!ReadInput(path, keep, input, error)) return false;
    head = std::move(input.bytes);
    more = input.more;
    // Cut here because a stream's bytes come back whole.
    if (more) head.resize(keep);
    return true;
}

bool ReadSmallFile(const std::string& path, std::string& bytes, std::string& error) {
    bool more = false;
    // With `keep` at kReadLimit, `more` means the file is longer than the limit.
    if (!ReadFileHead(path, kReadLimit, bytes, more, error)) return false;
    if (!more) return true;
    error = "cannot read " + path + ": more than the " + std::to_string(kReadLimit) +
            " bytes a CSV of the weapon table needs";
    return false;
}

bool StandardOutputTakes(const Binary* binary, std::string& error) {
    // Text, and any output that isn't a terminal, is always taken.
    if (!binary || !file_system::StandardOutputIsTerminal()) return true;
    error = std::string("standard output is ") + file_system::kTerminal + ": " + binary->what +
            " isn't written to one (give -o " + binary->file + ", or send it on with > " + binary->file + " or |)";
    return false;
}

bool WriteStandardOutput(std::string_view bytes, const Binary* binary, std::string& error, bool& gone) {
    gone = false;
    if (!StandardOutputTakes(binary, error)) return false;
    // The flush counts, so a write held in the buffer fails here rather than unseen at exit.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
    StandardOutputFailed(error, gone);
    return false;
}

bool StandardOutputDone(std::string& error, bool& gone) {
    gone = false;
    // ferror also catches an earlier write that failed even when this flush succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    StandardOutputFailed(error, gone);
    return false;
}
