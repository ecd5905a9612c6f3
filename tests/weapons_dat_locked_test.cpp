// A run that would change a file another run is writing: after its wait it
// stops, said as locked in the error document --json asks for.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli.h"
#include "door.h"
#include "door_lock.h"
#include "door_scenarios.h"
#include "in_out.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so the exact text written to a redirected stream can be
// compared; a file that cannot be opened reads as an empty string.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Locked, AFileAnotherRunIsWritingIsToldAsLocked) {
    ScratchFolder scratch;
    const fs::path dir = scratch.path / "files", streams = scratch.path / "streams";
    fs::create_directories(dir);
    fs::create_directories(streams);
    const Image image = SampleImage();
    std::ofstream(dir / "Weapons.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Another process holds the lock until the pipe is closed.
    int held[2], release[2];
    ASSERT_EQ(0, pipe(held));
    ASSERT_EQ(0, pipe(release));
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The child drops its copy of the release pipe's write end so that its read below sees end
        // of file once the parent closes its own copy.
        close(release[1]);
        std::vector<std::string> leftovers;
        std::string error;
        const char locked = LockForUpdate((dir / "Weapons.dat").string(), leftovers, error) ? '1' : '0';
        if (write(held[1], &locked, 1) != 1) _exit(1);
        char byte;
        // Blocks until the parent closes release[1]; read returns 0 at end of file, and only then
        // is the lock let go.
        while (read(release[0], &byte, 1) > 0) {
        }
        ReleaseLocks();
        _exit(0);
    }
    close(release[0]);
    close(held[1]);
    char locked = '0';
    // Waiting for the child's byte ensures the run starts only after the lock is held.
    ASSERT_EQ(1, read(held[0], &locked, 1));
    ASSERT_EQ('1', locked);
    // The run as main runs it, to its end in RunEnded.
    const fs::path out = streams / "out", err = streams / "err";
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        // Exit status 125 marks a setup failure, which stays distinct from the expected status 2.
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr) || chdir(dir.c_str()) != 0)
            _exit(125);
        // Shortens the lock wait so the run gives up quickly while the holder still has the lock.
        lock_wait_milliseconds = 200;
        std::exit(RunEnded(RunCommandLine({"edit", "Weapons.dat", "damage=1", "-o", "Weapons.dat", "--json"})));
    }
    int ran = 0;
    waitpid(run, &ran, 0);
    // The holder is released only after the run has exited; releasing it earlier could let the run
    // take the lock and succeed.
    close(release[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFEXITED(ran));
    EXPECT_EQ(2, WEXITSTATUS(ran));
    const std::string message = "another run is writing Weapons.dat";
    EXPECT_EQ("weapons-dat: " + message + "\n", Contents(err));
    EXPECT_EQ("{\n  \"schema_version\": 1,\n  \"error\": {\n    \"code\": \"locked\",\n    \"message\": \"" + message +
                  "\",\n    \"problems\": []\n  }\n}\n",
              Contents(out));
}
