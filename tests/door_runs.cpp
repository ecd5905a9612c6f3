/*
 * Runs a body in a forked child and lets the test know when the child holds its files: the child
 * writes one byte down a pipe, which the parent polls. WaitEnd polls waitpid under the same bound
 * of milliseconds and kills a child that outlives it; EndRun kills first and then waits. StartRun
 * must come first, and WaitEnd or EndRun reaps the child and closes the pipe.
 */
#include "door_runs.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Longer than any step of a test takes, so that a run that hangs fails the
// test rather than stopping it.
constexpr int kBoundMilliseconds = 10000;

// Set only in the child, where Ready writes to it.
int ready_fd = -1;

}  // namespace

OtherRun StartRun(bool (*body)(const std::filesystem::path& target), const std::filesystem::path& target) {
    int pipe_fds[2];
    OtherRun run;
    if (pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    run.pid = fork();
    if (run.pid == 0) {
        close(pipe_fds[0]);
        ready_fd = pipe_fds[1];
        // As a shell starts a run in the foreground, whatever the test's own
        // start ignored (a background job's SIGINT).
        for (const int stop : {SIGINT, SIGTERM, SIGHUP}) signal(stop, SIG_DFL);
        // _exit, so that the parent's exit handlers and test state don't run a second time in the
        // child.
        _exit(body(target) ? 0 : 1);
    }
    // With the write end closed here, a child that ends without calling Ready makes the read
    // return 0.
    close(pipe_fds[1]);
    run.ready = pipe_fds[0];
    if (run.pid < 0) ADD_FAILURE() << "no fork";
    return run;
}

void Ready() {
    const char byte = 'r';
    if (write(ready_fd, &byte, 1) != 1) _exit(2);
}

bool WaitReady(OtherRun& run) {
    struct pollfd ready = {run.ready, POLLIN, 0};
    int polled;
    // Retried on EINTR; each retry restarts the full bound.
    while ((polled = poll(&ready, 1, kBoundMilliseconds)) < 0 && errno == EINTR) {
    }
    if (polled == 0) {
        ADD_FAILURE() << "the other run wasn't ready in " << kBoundMilliseconds << " ms";
        return false;
    }
    char byte = 0;
    ssize_t got;
    while ((got = read(run.ready, &byte, 1)) < 0 && errno == EINTR) {
    }
    // 0 bytes means the child ended without saying it was ready.
    return got == 1;
}

int WaitEnd(OtherRun& run) {
    int status = 0;
    // Checks every 10 ms, about a thousand times within the bound.
    for (int waited = 0; waitpid(run.pid, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= kBoundMilliseconds) {
            ADD_FAILURE() << "the other run didn't end in " << kBoundMilliseconds << " ms";
            // The kill is followed by a blocking wait so that the child is reaped.
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    close(run.ready);
    // With pid -1, a later EndRun does nothing.
    run.pid = -1;
    return status;
}

void EndRun(OtherRun& run) {
    // Nothing to end: no child started, the fork failed, or the child was already waited on.
    if (run.pid <= 0) return;
    kill(run.pid, SIGKILL);
    WaitEnd(run);
}

void WaitForTheEnd() {
    for (;;) pause();
}

std::string PidLine(pid_t pid) { return std::to_string(pid) + "\n"; }

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
