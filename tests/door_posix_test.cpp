// The door's POSIX half in process, its system calls made to fail one at a
// time: a write is whole or not at all, leaves no new file behind, keeps
// the replaced file's mode and owner, and never lands on a file the run read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "door.h"
#include "door_inputs.h"
#include "posix_calls.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

class PosixDoor : public ::testing::Test {
protected:
    void SetUp() override {
        DoorPosixCalls() = RealPosixCalls();
        ForgetInputs();
        dir = ScratchDir();
        target = dir / "Weapons.dat";
    }
    void TearDown() override {
        DoorPosixCalls() = RealPosixCalls();
        KeepBackups(false);
        ForgetInputs();
        fs::remove_all(dir);
    }

    bool WriteTarget(const std::string& bytes, std::string& error) {
        WriteDone done;
        const bool written = WriteToFile(target.string(), bytes, done, error);
        EXPECT_EQ("", done.note);
        return written;
    }

    fs::path dir, target;
};

// Each failing call, as a full disk or a lost device makes it fail: the
// write fails with the system's reason, the old file keeps its bytes, and
// the new file is gone, and so is the backup a write keeping one made.
TEST_F(PosixDoor, AFailedCallLeavesTheOldFileAndNoNewOne) {
    const struct {
        const char* name;
        void (*arm)(PosixCalls&);
        bool backups_only = false;
    } cases[] = {
        {"write",
         [](PosixCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }; }},
        {"a write that stops short",
         [](PosixCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, 0; }; }},
        {"fsync", [](PosixCalls& c) { c.fsync = [](int) { return errno = EIO, -1; }; }},
        {"close", [](PosixCalls& c) { c.close = [](int fd) { return ::close(fd), errno = EIO, -1; }; }},
        {"fchmod", [](PosixCalls& c) { c.fchmod = [](int, mode_t) { return errno = EPERM, -1; }; }},
        {"rename", [](PosixCalls& c) { c.rename = [](const char*, const char*) { return errno = EXDEV, -1; }; }},
        {"link", [](PosixCalls& c) { c.link = [](const char*, const char*) { return errno = EACCES, -1; }; }, true},
        {"the backup's copy",
         [](PosixCalls& c) {
             c.link = [](const char*, const char*) { return errno = EPERM, -1; };
             c.futimens = [](int, const struct timespec*) { return errno = EIO, -1; };
         },
         true},
    };
    for (const bool backups : {false, true}) {
        KeepBackups(backups);
        for (const auto& c : cases) {
            if (c.backups_only && !backups) continue;
            SCOPED_TRACE(std::string(c.name) + (backups ? ", keeping a backup" : ""));
            Write(target, "old");
            DoorPosixCalls() = RealPosixCalls();
            c.arm(DoorPosixCalls());
            std::string error;
            EXPECT_FALSE(WriteTarget("new", error));
            DoorPosixCalls() = RealPosixCalls();
            EXPECT_EQ(0u, error.rfind("cannot write " + target.string() + ": ", 0)) << error;
            EXPECT_GT(error.size(), ("cannot write " + target.string() + ": ").size()) << "no reason given";
            EXPECT_EQ("old", Text(target));
            EXPECT_EQ(1u, FilesIn(dir));
        }
    }
}

// The replaced file's permission bits, the special ones and a group's
// write bit without the owner's among them; its owner and group when root
// writes a file someone else owns.
TEST_F(PosixDoor, TheReplacedFileKeepsItsModeAndOwner) {
    for (const mode_t mode : {0644, 0600, 0464, 04755, 02755, 01644, 06750}) {
        SCOPED_TRACE(std::to_string(mode));
        Write(target, "old");
        ASSERT_EQ(0, ::chmod(target.c_str(), mode));
        std::string error;
        ASSERT_TRUE(WriteTarget("new", error)) << error;
        struct stat st;
        ASSERT_EQ(0, ::stat(target.c_str(), &st));
        EXPECT_EQ(mode, st.st_mode & 07777);
        EXPECT_EQ("new", Text(target));
        fs::remove(target);
    }
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    constexpr uid_t kNobody = 65534;
    Write(target, "old");
    ASSERT_EQ(0, ::chown(target.c_str(), kNobody, kNobody));
    ASSERT_EQ(0, ::chmod(target.c_str(), 04750));
    std::string error;
    ASSERT_TRUE(WriteTarget("new", error)) << error;
    struct stat st;
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(kNobody, st.st_uid);
    EXPECT_EQ(kNobody, st.st_gid);
    EXPECT_EQ(04750u, st.st_mode & 07777);
}

// A file that shrinks as it is read gives what was read, and no more.
TEST_F(PosixDoor, AReadThatEndsEarlyGivesWhatWasRead) {
    Write(target, std::string(1330, 'x'));
    DoorPosixCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
        static off_t left;
        if (::lseek(fd, 0, SEEK_CUR) == 0) left = 1000;
        const ssize_t got = ::read(fd, buffer, size < static_cast<size_t>(left) ? size : static_cast<size_t>(left));
        if (got > 0) left -= got;
        return got;
    };
    std::string bytes, error;
    bool more = true, stream = true;
    ASSERT_TRUE(ReadFromFile(target.string(), 1330, 1 << 20, bytes, more, stream, error)) << error;
    EXPECT_EQ(1000u, bytes.size());
    EXPECT_FALSE(more);
    EXPECT_FALSE(stream);
    DoorPosixCalls() = RealPosixCalls();
    ASSERT_TRUE(ReadFromFile(target.string(), 1000, 1 << 20, bytes, more, stream, error)) << error;
    EXPECT_EQ(1000u, bytes.size());
    EXPECT_TRUE(more);
}

// A file the run read is never written, through a link or by itself, unless
// it is the one the command may write over; the report of a refusal names
// both.
TEST_F(PosixDoor, AWriteNeverLandsOnAnInputButTheOneAllowed) {
    Write(target, "game");
    Write(dir / "mod.csv", "mod");
    fs::create_symlink(target, dir / "link.dat");
    std::string bytes, error;
    WriteDone done;
    bool more = false, stream = false;
    ASSERT_TRUE(ReadFromFile(target.string(), 100, 100, bytes, more, stream, error));
    ASSERT_TRUE(ReadFromFile((dir / "mod.csv").string(), 100, 100, bytes, more, stream, error));
    for (const fs::path& out : {target, dir / "link.dat", dir / "mod.csv"}) {
        SCOPED_TRACE(out.string());
        EXPECT_FALSE(WriteToFile(out.string(), "new", done, error));
        const std::string input = out.filename() == "mod.csv" ? (dir / "mod.csv").string() : target.string();
        EXPECT_EQ("cannot write " + out.string() + ": it is the input " + input +
                      ", which this command only reads (write to another file)",
                  error);
    }
    EXPECT_EQ("game", Text(target));
    EXPECT_EQ("mod", Text(dir / "mod.csv"));

    MayWriteOver((dir / "link.dat").string());
    EXPECT_TRUE(WriteToFile(target.string(), "new", done, error)) << error;
    EXPECT_EQ("new", Text(target));
    EXPECT_FALSE(WriteToFile((dir / "mod.csv").string(), "new", done, error));
    EXPECT_TRUE(WriteToFile((dir / "other.dat").string(), "new", done, error)) << error;
}

// A write's target read to judge it is no input: the write may follow. A
// FIFO with no writer, a folder and nothing are no file to read, at once.
TEST_F(PosixDoor, ATargetsHeadIsReadWithoutMakingItAnInput) {
    Write(target, "game and more");
    std::string head, error;
    ASSERT_TRUE(ReadTargetHead(target.string(), 4, head));
    EXPECT_EQ("game", head);
    WriteDone done;
    EXPECT_TRUE(WriteToFile(target.string(), "new", done, error)) << error;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    fs::create_directory(dir / "folder");
    for (const fs::path& none : {fifo, dir / "folder", dir / "missing.dat"}) {
        SCOPED_TRACE(none.string());
        EXPECT_FALSE(ReadTargetHead(none.string(), 4, head));
        EXPECT_EQ("", head);
    }
}

// A FIFO is read as it comes, also when its writer opens it only after the
// read began and writes in pieces: read without waiting it would be empty.
// It is read up to the stream's bound, and says when it goes on past it;
// and once in a run.
TEST_F(PosixDoor, AFifoIsReadWholeWhenItsWriterComesLate) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const struct {
        std::size_t stream_most;
        std::string got;
        bool more;
    } cases[] = {{100, "first,second", false}, {12, "first,second", false}, {5, "first", true}};
    const auto pipe_signal = std::signal(SIGPIPE, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream_most);
        ForgetInputs();  // each read a run of its own: a run reads a FIFO once
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(6, ::write(fd, "first,", 6));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Past the bound the reader is gone: EPIPE, not SIGPIPE.
            EXPECT_EQ(c.more ? -1 : 6, ::write(fd, "second", 6));
            ::close(fd);
        });
        std::string bytes, error;
        bool more = !c.more, stream = false;
        EXPECT_TRUE(ReadFromFile(fifo.string(), 1330, c.stream_most, bytes, more, stream, error)) << error;
        writer.join();
        EXPECT_EQ(c.got, bytes);
        EXPECT_EQ(c.more, more);
        EXPECT_TRUE(stream);
    }
    std::signal(SIGPIPE, pipe_signal);
    // Read again in the same run it is refused at once, not waited on for a
    // writer that never comes.
    std::string bytes, error;
    bool more = false, stream = false;
    EXPECT_FALSE(ReadFromFile(fifo.string(), 1330, 100, bytes, more, stream, error));
    EXPECT_EQ("cannot read " + fifo.string() + ": a pipe this run read already as " + fifo.string() +
                  ", whose bytes come once",
              error);
}

// A writer that writes and leaves as soon as the FIFO is opened, before the
// door is ready to read it: its bytes are read, not waited past forever.
TEST_F(PosixDoor, AFifoWhoseWriterComesAndGoesAtOnceIsRead) {
    static fs::path fifo;
    fifo = dir / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    DoorPosixCalls().open = [](const char* path, int flags, mode_t mode) {
        const int fd = ::open(path, flags, mode);
        if (fd >= 0 && path == fifo.string() && (flags & O_NONBLOCK)) {
            const int writer = ::open(path, O_WRONLY);
            if (writer >= 0) {
                EXPECT_EQ(4, ::write(writer, "gone", 4));
                ::close(writer);
            }
        }
        return fd;
    };
    alarm(20);  // a read that waits for another writer hangs: fail, not wait
    std::string bytes, error;
    bool more = false, stream = false;
    EXPECT_TRUE(ReadFromFile(fifo.string(), 1330, 100, bytes, more, stream, error)) << error;
    alarm(0);
    EXPECT_EQ("gone", bytes);
    EXPECT_TRUE(stream);
}

// Backups, through a hard link and, where the system makes none, a copy:
// each the old file's bytes, mode and times, numbered after the highest
// there (a name with a leading zero or no number isn't one), never over a
// name that appears meanwhile.
TEST_F(PosixDoor, EachWriteKeepsTheOldFileAsTheNextBackup) {
    const struct {
        const char* name;
        void (*arm)(PosixCalls&);
    } ways[] = {
        {"a hard link", [](PosixCalls&) {}},
        {"a copy", [](PosixCalls& c) { c.link = [](const char*, const char*) { return errno = EPERM, -1; }; }},
    };
    const struct timespec old_times[2] = {{1000000000, 5}, {1200000000, 7}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Write(target, "one");
        ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, target.c_str(), old_times, 0));
        for (const char* other : {"Weapons.dat.~6~", "Weapons.dat.~07~", "Weapons.dat.~x~", "Weapons.dat.~9"})
            Write(dir / other, other);
        KeepBackups(true);
        way.arm(DoorPosixCalls());
        std::string error;
        ASSERT_TRUE(WriteTarget("two", error)) << error;
        ASSERT_TRUE(WriteTarget("three", error)) << error;
        KeepBackups(false);
        DoorPosixCalls() = RealPosixCalls();
        // Before the reads below, which set the access time.
        struct stat st;
        ASSERT_EQ(0, ::stat((dir / "Weapons.dat.~7~").c_str(), &st));
        EXPECT_EQ(0640u, st.st_mode & 07777);
        EXPECT_EQ(old_times[1].tv_sec, st.st_mtim.tv_sec);
        EXPECT_EQ(old_times[1].tv_nsec, st.st_mtim.tv_nsec);
        EXPECT_EQ(old_times[0].tv_sec, st.st_atim.tv_sec);
        EXPECT_EQ("three", Text(target));
        EXPECT_EQ("one", Text(dir / "Weapons.dat.~7~"));
        EXPECT_EQ("two", Text(dir / "Weapons.dat.~8~"));
        EXPECT_EQ("Weapons.dat.~6~", Text(dir / "Weapons.dat.~6~"));
        EXPECT_EQ(7u, FilesIn(dir));
        fs::remove_all(dir);
        fs::create_directory(dir);
    }

    // Another backup made between the count and the link: the next number.
    Write(target, "one");
    KeepBackups(true);
    DoorPosixCalls().link = [](const char* from, const char* to) {
        if (std::string(to).find(".~1~") != std::string::npos) std::ofstream(to) << "someone's";
        return ::link(from, to);
    };
    std::string error;
    ASSERT_TRUE(WriteTarget("two", error)) << error;
    KeepBackups(false);
    EXPECT_EQ("someone's", Text(dir / "Weapons.dat.~1~"));
    EXPECT_EQ("one", Text(dir / "Weapons.dat.~2~"));
}

// A backup that can't be made fails the write, saying so; a write that is
// refused, or has no regular file to replace, keeps none.
TEST_F(PosixDoor, ABackupOnlyOfAReplacedFileAndOneNotMadeFailsTheWrite) {
    KeepBackups(true);
    Write(target, "old");
    DoorPosixCalls().link = [](const char*, const char*) { return errno = EACCES, -1; };
    std::string error;
    EXPECT_FALSE(WriteTarget("new", error));
    DoorPosixCalls() = RealPosixCalls();
    EXPECT_NE(std::string::npos, error.find(": the backup ")) << error;
    EXPECT_NE(std::string::npos, error.find("Weapons.dat.~1~ can't be made (Permission denied)")) << error;

    // Refused: the run's input, a read-only file. Nothing to replace: a new
    // file, a FIFO.
    std::string bytes;
    WriteDone done;
    bool more = false, stream = false;
    ASSERT_TRUE(ReadFromFile(target.string(), 100, 100, bytes, more, stream, error));
    EXPECT_FALSE(WriteTarget("new", error));
    ForgetInputs();
    ASSERT_EQ(0, ::chmod(target.c_str(), 0444));
    EXPECT_FALSE(WriteTarget("new", error));
    fs::remove(target);
    EXPECT_TRUE(WriteTarget("new", error)) << error;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteToFile(fifo.string(), "new", done, error)) << error;
    ::close(reader);
    KeepBackups(false);
    EXPECT_EQ(2u, FilesIn(dir));
}

TEST_F(PosixDoor, NamesOfOneFile) {
    Write(target, "x");
    fs::create_symlink(target, dir / "link.dat");
    fs::create_directory(dir / "sub");
    const std::string d = dir.string() + "/";
    const struct {
        std::string a, b;
        bool one;
    } cases[] = {
        {d + "Weapons.dat", d + "link.dat", true},   {d + "Weapons.dat", d + "sub/../Weapons.dat", true},
        {d + "new.csv", d + "sub/../new.csv", true}, {d + "new.csv", d + "new.CSV", false},
        {d + "new.csv", d + "Weapons.dat", false},   {d + "Weapons.dat", d + "sub", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.one, NameOneFile(c.a, c.b)) << c.a << " and " << c.b;
}

}  // namespace
