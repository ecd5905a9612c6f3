// Other runs of the door for the lock and stop tests: a child process that
// does what a run does, tells the test once it holds its files, and then
// goes on as its body says.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

struct OtherRun {
    pid_t pid = -1;
    int ready = -1;  // the child's end of the pipe is closed
};

// Forks a child that runs `body`, with SIGINT, SIGTERM and SIGHUP at their
// default actions; `body` calls Ready() once it holds what it should and
// returns whether all went right. The child then ends with status 0, or 1
// where it didn't, without the test's exit handlers.
OtherRun StartRun(bool (*body)(const std::filesystem::path& target), const std::filesystem::path& target);

// In the child: tells the test it holds its files.
void Ready();

// Whether the child said it was ready before it ended; a failure after
// a bound of seconds.
bool WaitReady(OtherRun& run);

// The child's wait status, once it has ended; after a bound of seconds a
// failure, and the child killed.
int WaitEnd(OtherRun& run);

// Kills the child where it is still running, and waits for it: for a
// test that failed before the child's end.
void EndRun(OtherRun& run);

// A child's body: waits until a signal ends it.
void WaitForTheEnd();

// A file's bytes, and a file made of bytes.
std::string FileText(const std::filesystem::path& path);
void WriteFileText(const std::filesystem::path& path, const std::string& text);

// A PID as a lock file holds it.
std::string PidLine(pid_t pid);
