// The built weapons-dat where runs meet: many edits of one file at once,
// each either counted in the result or told another run is writing; and a
// run waiting on its input when Ctrl+C comes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <thread>

#include "program_run.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

int AmmoOfRowZero(const std::string& image) {
    const std::size_t at = dat::StatAt(0, 2);
    if (image.size() < at + 2) return -1;
    return static_cast<unsigned char>(image[at]) | static_cast<unsigned char>(image[at + 1]) << 8;
}

// The built program started with `args` in `dir`, standard input empty, its
// output and errors into `streams`.out and .err, `delay` after the test
// closes the gate's writing end; its pid.
pid_t Start(const std::vector<std::string>& args, const fs::path& dir, const fs::path& streams, const int gate[2],
            std::chrono::milliseconds delay = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(gate[1]);
    char go;
    while (read(gate[0], &go, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(delay);
    unsetenv("WEAPONS_DAT_BACKUP");
    const int in = open((streams.string() + ".in").c_str(), O_RDONLY | O_CREAT, 0600);
    const int out = open((streams.string() + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((streams.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0)
        _exit(125);
    std::vector<char*> argv = {const_cast<char*>(WEAPONS_DAT_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(WEAPONS_DAT_EXE, argv.data());
    _exit(126);
}

class RunsTogether : public SampleFolder {};

// 20 runs of one edit in place started together: the ammo rises by exactly
// the number that exited 0, and every other one exited 2 saying another run
// is writing. With --backup, each run that wrote kept the file it replaced:
// the backups hold each count from the first to the last but one, once.
TEST_F(RunsTogether, NoRunThatSucceedsLosesAnotherOnesWrite) {
    constexpr int kRuns = 20;
    const fs::path streams = root / "streams";
    fs::create_directory(streams);
    const int start = AmmoOfRowZero(Text(dir / "Weapons.dat"));
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "with --backup" : "without --backup");
        WriteBytes(dir / "Weapons.dat", SampleImage());
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename() != "Weapons.dat") fs::remove(entry.path());
        std::vector<std::string> args = {"edit", "Weapons.dat", "ammo+=1", "--where", "row==0", "-o", "Weapons.dat"};
        if (backup) args.push_back("--backup");
        int gate[2];
        ASSERT_EQ(0, pipe(gate));
        std::vector<pid_t> runs;
        // Spread over the others' replaces, so that some start as one lands.
        for (int i = 0; i < kRuns; ++i)
            runs.push_back(Start(args, dir, streams / std::to_string(i), gate, std::chrono::milliseconds(10 * i)));
        close(gate[0]);
        close(gate[1]);  // all go
        int written = 0;
        for (int i = 0; i < kRuns; ++i) {
            int status = 0;
            ASSERT_EQ(runs[i], waitpid(runs[i], &status, 0));
            const std::string err = Text(streams / (std::to_string(i) + ".err"));
            ASSERT_TRUE(WIFEXITED(status)) << "run " << i << " ended as " << status << "\n" << err;
            if (WEXITSTATUS(status) == 0) {
                ++written;
                continue;
            }
            EXPECT_EQ(2, WEXITSTATUS(status)) << "run " << i << ":\n" << err;
            EXPECT_NE(std::string::npos, err.find("another run is writing")) << "run " << i << ":\n" << err;
        }
        EXPECT_EQ(start + written, AmmoOfRowZero(Text(dir / "Weapons.dat")))
            << written << " of " << kRuns << " runs exited 0";
        std::multiset<int> kept;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name == "Weapons.dat") continue;
            if (backup && name.rfind("Weapons.dat.~", 0) == 0 && name.back() == '~')
                kept.insert(AmmoOfRowZero(Text(entry.path())));
            else
                ADD_FAILURE() << "left behind: " << name;
        }
        if (!backup) continue;
        std::multiset<int> each;
        for (int i = 0; i < written; ++i) each.insert(start + i);
        EXPECT_EQ(each, kept) << "the row 0 ammo each backup holds";
    }
}

// Ctrl+C while edit waits for the rest of a slow --ref FIFO, holding the
// file it is to replace: its lock goes with it, nothing else is made, and
// it dies by SIGINT as a shell expects.
TEST_F(RunsTogether, CtrlCWhileWaitingOnAFifoLeavesNothing) {
    const fs::path fifo = dir / "slow.csv", streams = root / "edit";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string before = Text(dir / "Weapons.dat");
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    const pid_t run = Start({"edit", "Weapons.dat", "ammo=ref.ammo", "--ref", "ref=slow.csv", "-o", "Weapons.dat"}, dir,
                            streams, gate);
    close(gate[0]);
    close(gate[1]);
    // The writer's end opens without waiting only once the run reads.
    int writer = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(writer, 0) << "the run never read the FIFO";
    ASSERT_EQ(4, write(writer, "row,", 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(dir / "Weapons.dat.lock")) << "no lock held while reading toward the replace";
    ASSERT_EQ(0, kill(run, SIGINT));
    int status = 0;
    ASSERT_EQ(run, waitpid(run, &status, 0));
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "ended as " << status << "\n"
                                                                   << Text(streams.string() + ".err");
    EXPECT_EQ(before, Text(dir / "Weapons.dat"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"Weapons.dat", "slow.csv"}), names);
}

}  // namespace
