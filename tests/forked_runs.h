// weapons-dat's commands run in a forked child of the test, in process, with
// the door's system calls counted, stopped, recorded or interrupted there:
// what a crash, a power cut or a signal at any call leaves behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// How a forked run ended, and what it said.
struct ChildEnd {
    pid_t pid = 0;
    int wait_status = 0;
    std::string out, err;

    bool Exited() const;
    int Status() const;  // the exit status, or -1 when it didn't exit
    std::string How() const;
};

// RunCommandLine(args) in a forked child, in `cwd`, its standard input empty
// and its output and errors caught in files in `streams`; `before` runs in
// the child first (a call table put in, a user taken on). The child ends
// by exit(), as main's return would.
ChildEnd RunForked(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                   const std::filesystem::path& streams, const std::function<void()>& before = {});

// One file in a folder: its bytes (a link's target, for a link) and mode.
struct FileState {
    std::string bytes;
    unsigned mode = 0;
    unsigned owner = 0;
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && mode == other.mode && owner == other.owner;
    }
    bool operator<(const FileState& other) const {
        return std::tie(bytes, mode, owner) < std::tie(other.bytes, other.mode, other.owner);
    }
};

// Every name in `dir` and below (as a path relative to it) with its state.
using FolderState = std::map<std::string, FileState>;
FolderState StateOf(const std::filesystem::path& dir);

// What a stop leaves shared between the stopped child and the test.
struct StopBoard {
    int calls;    // calls made so far
    int stop_at;  // the call to stop before (1 first), 0 for none
    int stopped;
    char call[512];  // the call stopped at, in words
};

// A board in memory the child shares with the test.
StopBoard* NewStopBoard();

// In the child: the door's calls counted on `board`, the process ended by
// _exit at call board->stop_at before it is made, as a crash would end it.
void StopAtCall(StopBoard* board);

// In the child: signal `signal` raised at call `at` (1 first), before it is
// made or just after it returns.
void RaiseAtCall(int at, bool after, int signal);

// One call the door made, as recorded: absolute paths, its result and
// errno, the bytes a write wrote.
struct Call {
    std::string op;
    int fd = -1;
    int flags = 0;
    unsigned mode = 0;
    std::string path, path2;
    long result = 0;
    int error = 0;
    std::string bytes;
};

// In the child: every call recorded into `trace` when the child ends.
void RecordCalls(const std::filesystem::path& trace);
std::vector<Call> ReadTrace(const std::filesystem::path& trace);

// A call in words, for a failure's message, its paths in `dir` shown
// relative to it.
std::string Described(const Call& call, const std::filesystem::path& dir = {});
