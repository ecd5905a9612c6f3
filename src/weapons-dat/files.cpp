#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "door.h"
#include "file_system.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool ReadStandardInput(std::size_t keep, std::string& head, bool& more, std::string& error) {
    head.clear();
    char buffer[4096];
    while (head.size() <= kReadLimit) {
        const auto got = read(0, buffer, static_cast<unsigned>(sizeof buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read standard input: " + SystemReason();
            return false;
        }
        if (got == 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    if (head.size() > kReadLimit) {
        error = "cannot read standard input: more than " + std::to_string(kReadLimit) +
                " bytes, more than a Weapons.dat or a CSV of it needs (give a bigger file by its name)";
        return false;
    }
    more = head.size() > keep;
    if (more) head.resize(keep);
    return true;
}

// What a write to standard output that failed leads to: its reader gone,
// the run ends there without a word, as SIGPIPE ends it on Linux; else
// `error` says why.
std::string StandardOutputFailed() {
    if (file_system::ReaderGone()) std::exit(kReaderGoneStatus);
    return "cannot write standard output: " + SystemReason();
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

bool ReadFileHead(const std::string& path, std::size_t keep, std::string& head, bool& more, std::string& error) {
    if (path == "-") return ReadStandardInput(keep, head, more, error);
    return ReadFromFile(path, keep, head, more, error);
}

bool ReadSmallFile(const std::string& path, std::string& bytes, std::string& error) {
    bool more = false;
    if (!ReadFileHead(path, kReadLimit, bytes, more, error)) return false;
    if (!more) return true;
    error = "cannot read " + path + ": more than the " + std::to_string(kReadLimit) +
            " bytes a CSV of the weapon table needs";
    return false;
}

bool WriteStandardOutput(std::string_view bytes, const Binary* binary, std::string& error) {
    if (binary && file_system::StandardOutputIsTerminal()) {
        error = std::string("standard output is a terminal: ") + binary->what + " isn't written to one (give -o " +
                binary->file + ", or send it on with > " + binary->file + " or |)";
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
    error = StandardOutputFailed();
    return false;
}

bool StandardOutputDone(std::string& error) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    error = StandardOutputFailed();
    return false;
}
