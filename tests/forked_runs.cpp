/*
 * Runs a command line in a forked child with its standard streams in files, waits for it and reads
 * back what it printed. It also snapshots a folder tree so tests can compare before and after. In
 * the child, it replaces the door's call table (DoorPosixCalls) with wrappers that stop the
 * process, raise a signal, or record every call. The wrappers are capture-free lambdas, so they
 * reach their state through file-scope variables: `hook` and `real`, or `recorded` and
 * `trace_file`. StopAtCall, RaiseAtCall and RecordCalls belong in the child before RunCommandLine,
 * and a StopBoard must exist before the fork so both processes share it.
 */
#include "forked_runs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "posix_calls.h"

namespace fs = std::filesystem;

namespace {

// Set in a forked child: a leak check at each of the thousands of ends
// would take most of the run's time, and the in-process suites check the
// commands for leaks.
bool forked_child = false;

// A file that can't be opened yields no characters, so the result is an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// LeakSanitizer asks this at exit; a nonzero answer skips its check, so only the forked child goes
// unchecked.
extern "C" int __lsan_is_turned_off() { return forked_child; }

bool ChildEnd::Exited() const { return WIFEXITED(wait_status); }

// A child killed by a signal has no exit status, hence -1.
int ChildEnd::Status() const { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

std::string ChildEnd::How() const {
    // A child stopped by a Stopper reads as "exit status 99"; one whose setup failed reads as
    // "exit status 125".
    if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status)) return std::string("killed by ") + strsignal(WTERMSIG(wait_status));
    return "ended as " + std::to_string(wait_status);
}

ChildEnd RunForked(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& streams,
                   const std::function<void()>& before) {
    fs::create_directories(streams);
    const fs::path in = streams / "in", out = streams / "out", err = streams / "err";
    // An empty file as standard input, so any read the command makes sees end of file at once.
    std::ofstream(in).close();
    // Buffered output of the test's own would be written twice.
    std::fflush(nullptr);
    // Both processes return from fork; only the child (pid 0) takes the branch below.
    const pid_t pid = fork();
    if (pid == 0) {
        forked_child = true;
        // Backups only where a case asks for them.
        unsetenv("WEAPONS_DAT_BACKUP");
        const int in_fd = ::open(in.c_str(), O_RDONLY);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit status 125 tells the test that the child never got as far as the command.
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 ||
            chdir(cwd.c_str()) != 0)
            _exit(125);
        ::close(in_fd);
        ::close(out_fd);
        ::close(err_fd);
        // Runs after the redirection and chdir, so whatever it installs sees only the command's
        // own calls, made in `cwd`.
        if (before) before();
        const int status = RunCommandLine(args);
        std::fflush(nullptr);
        // exit, unlike _exit, runs atexit handlers, so a trace that RecordCalls armed gets written
        // here.
        std::exit(status);
    }
    ChildEnd end;
    end.pid = pid;
    // A wait cut short by a signal is retried until the child's status is in.
    while (waitpid(pid, &end.wait_status, 0) < 0 && errno == EINTR) {
    }
    // Read only after the child has ended, so the files hold everything it wrote.
    end.out = Slurp(out);
    end.err = Slurp(err);
    return end;
}

// Keys are paths relative to `dir`, such as "sub/a.dat"; an entry that vanishes before its lstat
// is left out.
FolderState StateOf(const fs::path& dir) {
    FolderState state;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st;
        // lstat, so a link is recorded as itself (its target text) rather than what it points to.
        if (lstat(it->path().c_str(), &st) != 0) continue;
        FileState file;
        file.mode = st.st_mode;
        file.owner = st.st_uid;
        if (S_ISREG(st.st_mode)) file.bytes = Slurp(it->path());
        if (S_ISLNK(st.st_mode)) file.bytes = fs::read_symlink(it->path()).string();
        state[fs::relative(it->path(), dir).string()] = file;
    }
    return state;
}

StopBoard* NewStopBoard() {
    // Shared anonymous pages are inherited across fork as the same memory, so the test reads what
    // the child wrote before _exit.
    void* shared = mmap(nullptr, sizeof(StopBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) std::abort();
    // Zeroed, so `stop_at` 0 means no stop until the test sets one.
    return static_cast<StopBoard*>(std::memset(shared, 0, sizeof(StopBoard)));
}

namespace {

// What each wrapper does before and after its real call: the one hook of
// the table in use.
struct Hook {
    virtual ~Hook() = default;
    virtual void Before(const char* op, const char* path, int fd) = 0;
    virtual void After() {}
};

Hook* hook = nullptr;
PosixCalls real;

struct Around {
    // Before runs ahead of the real call; the destructor runs After once the real call has
    // returned its value.
    Around(const char* op, const char* path, int fd) { hook->Before(op, path, fd); }
    ~Around() {
        // errno is kept across After, so the caller still sees the real call's error.
        const int error = errno;
        hook->After();
        errno = error;
    }
};

void PutWrappers(PosixCalls& calls) {
    // The real table is copied before the door's table is overwritten, so each wrapper calls the
    // real function and not itself.
    real = RealPosixCalls();
    calls.open = [](const char* path, int flags, mode_t mode) {
        Around around("open", path, -1);
        return real.open(path, flags, mode);
    };
    calls.read = [](int fd, void* buffer, size_t size) {
        Around around("read", nullptr, fd);
        return real.read(fd, buffer, size);
    };
    calls.write = [](int fd, const void* bytes, size_t size) {
        Around around("write", nullptr, fd);
        return real.write(fd, bytes, size);
    };
    calls.fchown = [](int fd, uid_t owner, gid_t group) {
        Around around("fchown", nullptr, fd);
        return real.fchown(fd, owner, group);
    };
    calls.fchmod = [](int fd, mode_t mode) {
        Around around("fchmod", nullptr, fd);
        return real.fchmod(fd, mode);
    };
    calls.fsync = [](int fd) {
        Around around("fsync", nullptr, fd);
        return real.fsync(fd);
    };
    calls.close = [](int fd) {
        Around around("close", nullptr, fd);
        return real.close(fd);
    };
    calls.rename = [](const char* from, const char* to) {
        Around around("rename", from, -1);
        return real.rename(from, to);
    };
    calls.link = [](const char* from, const char* to) {
        Around around("link", from, -1);
        return real.link(from, to);
    };
    calls.unlink = [](const char* path) {
        Around around("unlink", path, -1);
        return real.unlink(path);
    };
    calls.futimens = [](int fd, const struct timespec times[2]) {
        Around around("futimens", nullptr, fd);
        return real.futimens(fd, times);
    };
    calls.flock = [](int fd, int operation) {
        Around around("flock", nullptr, fd);
        return real.flock(fd, operation);
    };
}

// Counts on a shared board and ends the process at its call; nothing that
// allocates, as a stop's handler may make calls too.
struct Stopper : Hook {
    StopBoard* board;
    void Before(const char* op, const char* path, int fd) override {
        // Each call counts. With stop_at 3, calls 1 and 2 go through and the third is never made;
        // its description (a path, or "fd N") is left on the board.
        if (++board->calls != board->stop_at) return;
        board->stopped = 1;
        std::snprintf(board->call, sizeof board->call, "%s(%s)", op,
                      path ? path : ("fd " + std::to_string(fd)).c_str());
        // _exit skips exit handlers and flushing, as a crash would.
        _exit(99);
    }
};

struct Raiser : Hook {
    int calls = 0, at = 0, signal = 0;
    bool after = false, armed = false;
    void Before(const char*, const char*, int) override {
        // With `at` 0 no call matches; otherwise only the at-th call reaches the lines below.
        if (++calls != at) return;
        if (!after) raise(signal);
        // With `after` set, the signal waits for After, which raises it once the call has
        // returned.
        armed = after;
    }
    void After() override {
        if (!armed) return;
        armed = false;
        raise(signal);
    }
};

}  // namespace

void StopAtCall(StopBoard* board) {
    // Static, so the hook outlives this call while the wrappers keep using it.
    static Stopper stopper;
    stopper.board = board;
    hook = &stopper;
    PutWrappers(DoorPosixCalls());
}

void RaiseAtCall(int at, bool after, int signal) {
    static Raiser raiser;
    raiser.at = at;
    raiser.after = after;
    raiser.signal = signal;
    hook = &raiser;
    PutWrappers(DoorPosixCalls());
}

namespace {

// Heap objects that are never destroyed, so SaveTrace can still use them however exit orders its
// cleanups.
std::vector<Call>* recorded = nullptr;
fs::path* trace_file = nullptr;

std::string Absolute(const char* path) {
    // Resolved against the working folder at the moment of the call; "/t/d/" becomes "/t/d", while
    // "/" stays as it is.
    std::string name = fs::absolute(path).lexically_normal().string();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

Call Made(const char* op, int fd, std::string path = "", std::string path2 = "") {
    Call call;
    call.op = op;
    call.fd = fd;
    call.path = std::move(path);
    call.path2 = std::move(path2);
    return call;
}

void Keep(Call call, long result) {
    call.result = result;
    // errno is read only for a failed call, before anything else can change it.
    call.error = result < 0 ? errno : 0;
    const int error = errno;
    // push_back may allocate and touch errno; restoring errno keeps the real call's error for the
    // command.
    recorded->push_back(std::move(call));
    errno = error;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Two lowercase digits a byte (a newline becomes "0a"), so written bytes can't break the
    // tab-separated line.
    for (const unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
    return hex;
}

std::string Unhex(const std::string& hex) {
    std::string bytes;
    // An odd trailing digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), 0, 16));
    return bytes;
}

void SaveTrace() {
    std::ofstream out(*trace_file, std::ios::binary);
    // Nine tab-separated fields a line, in the order ReadTrace reads them back.
    for (const Call& c : *recorded)
        out << c.op << '\t' << c.fd << '\t' << c.flags << '\t' << c.mode << '\t' << c.path << '\t' << c.path2 << '\t'
            << c.result << '\t' << c.error << '\t' << Hex(c.bytes) << '\n';
}

}  // namespace

void RecordCalls(const fs::path& trace) {
    recorded = new std::vector<Call>;
    trace_file = new fs::path(trace);
    // The trace is written only on exit() or a return from main, not on _exit or death by a
    // signal.
    std::atexit(SaveTrace);
    real = RealPosixCalls();
    PosixCalls& calls = DoorPosixCalls();
    calls.open = [](const char* path, int flags, mode_t mode) {
        // The path is made absolute before the call, so nothing runs between the real call and
        // Keep's reading of errno.
        Call call = Made("open", -1, Absolute(path));
        call.flags = flags;
        call.mode = mode;
        const int fd = real.open(path, flags, mode);
        Keep(call, fd);
        return fd;
    };
    calls.read = [](int fd, void* buffer, size_t size) {
        const ssize_t got = real.read(fd, buffer, size);
        Keep(Made("read", fd), got);
        return got;
    };
    calls.write = [](int fd, const void* bytes, size_t size) {
        const ssize_t wrote = real.write(fd, bytes, size);
        Call call = Made("write", fd);
        // Only the bytes actually written are kept; a failed write keeps none.
        if (wrote > 0) call.bytes.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(wrote));
        Keep(call, wrote);
        return wrote;
    };
    calls.fchown = [](int fd, uid_t owner, gid_t group) {
        const int result = real.fchown(fd, owner, group);
        Call call = Made("fchown", fd);
        // Owner and group ride in `mode` and `flags`, as Call has no fields of their own for them.
        call.mode = owner;
        call.flags = static_cast<int>(group);
        Keep(call, result);
        return result;
    };
    calls.fchmod = [](int fd, mode_t mode) {
        const int result = real.fchmod(fd, mode);
        Call call = Made("fchmod", fd);
        call.mode = mode;
        Keep(call, result);
        return result;
    };
    calls.fsync = [](int fd) {
        const int result = real.fsync(fd);
        Keep(Made("fsync", fd), result);
        return result;
    };
    calls.close = [](int fd) {
        const int result = real.close(fd);
        Keep(Made("close", fd), result);
        return result;
    };
    calls.rename = [](const char* from, const char* to) {
        Call call = Made("rename", -1, Absolute(from), Absolute(to));
        const int result = real.rename(from, to);
        Keep(call, result);
        return result;
    };
    calls.link = [](const char* from, const char* to) {
        Call call = Made("link", -1, Absolute(from), Absolute(to));
        const int result = real.link(from, to);
        Keep(call, result);
        return result;
    };
    calls.unlink = [](const char* path) {
        Call call = Made("unlink", -1, Absolute(path));
        const int result = real.unlink(path);
        Keep(call, result);
        return result;
    };
    calls.futimens = [](int fd, const struct timespec times[2]) {
        const int result = real.futimens(fd, times);
        Keep(Made("futimens", fd), result);
        return result;
    };
    calls.flock = [](int fd, int operation) {
        const int result = real.flock(fd, operation);
        Call call = Made("flock", fd);
        // The flock operation (LOCK_EX and the like) is kept in `flags`.
        call.flags = operation;
        Keep(call, result);
        return result;
    };
}

std::vector<Call> ReadTrace(const fs::path& trace) {
    std::vector<Call> calls;
    std::istringstream lines(Slurp(trace));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        // The text after the last tab is the ninth field, the hex bytes.
        fields.push_back(line.substr(from));
        // A line that doesn't split into exactly nine fields is skipped.
        if (fields.size() != 9) continue;
        Call c;
        c.op = fields[0];
        c.fd = std::stoi(fields[1]);
        c.flags = std::stoi(fields[2]);
        c.mode = static_cast<unsigned>(std::stoul(fields[3]));
        c.path = fields[4];
        c.path2 = fields[5];
        c.result = std::stol(fields[6]);
        c.error = std::stoi(fields[7]);
        c.bytes = Unhex(fields[8]);
        calls.push_back(c);
    }
    return calls;
}

std::string Described(const Call& c, const fs::path& dir) {
    // The prefix ends in '/', so dir "/t/d" shortens "/t/d/a" but not "/t/dd/a".
    const std::string prefix = dir.empty() ? "" : dir.string() + "/";
    auto shown = [&](const std::string& path) {
        return !prefix.empty() && path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    };
    std::string text = c.op + "(";
    if (!c.path.empty()) text += shown(c.path);
    if (!c.path2.empty()) text += ", " + shown(c.path2);
    // The fd is shown only for a call without a path, such as "write(fd 3, 12 bytes) = 12".
    if (c.path.empty()) text += "fd " + std::to_string(c.fd);
    if (c.op == "write") text += ", " + std::to_string(c.bytes.size()) + " bytes";
    text += ") = " + std::to_string(c.result);
    // A failed rename of "/t/d/a" to "/t/d/b" with dir "/t/d" reads "rename(a, b) = -1 (No such
    // file or directory)".
    if (c.result < 0) text += std::string(" (") + std::strerror(c.error) + ")";
    return text;
}
