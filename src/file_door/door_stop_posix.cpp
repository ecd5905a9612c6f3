// The POSIX half's stop: SIGINT, SIGTERM and SIGHUP remove the files the run
// is making and its locks, then end it by the same signal, so that a shell
// running it in a loop stops as it would. Only async-signal-safe calls here:
// no allocation, no stdio, no lock.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "door.h"
#include "stop_list.h"

namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

// The real call, whatever a test put in the door's table.
void Remove(const char* name) { unlink(name); }

void OnStop(int stop) {
    const int error = errno;
    RemoveHeld<char>(Remove);
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(stop, &by_default, nullptr);
    // Blocked while its handler runs: unblocked, it ends the run here.
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, stop);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(stop);
    errno = error;
}

}  // namespace

void CleanUpOnStop() {
    struct sigaction on_stop = {};
    on_stop.sa_handler = OnStop;
    // One stop's cleanup at a time, however many come.
    sigemptyset(&on_stop.sa_mask);
    for (const int stop : kStops) sigaddset(&on_stop.sa_mask, stop);
    for (const int stop : kStops) {
        struct sigaction before;
        // A signal the run was started ignoring (nohup's SIGHUP, a
        // background job's SIGINT) stays ignored.
        if (sigaction(stop, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(stop, &on_stop, nullptr);
    }
}
