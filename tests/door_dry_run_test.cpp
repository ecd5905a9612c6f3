// --dry-run against the real run, case by case: where the write is refused
// the dry run is refused with the same message, where it writes the dry run
// says it would, and the dry run changes nothing either way.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "door_scenarios.h"
#include "forked_runs.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

enum class Expect { kBothWrite, kBothRefuse, kAgree };

struct DryCase {
    std::string name;
    std::vector<std::string> args;  // without --dry-run
    Expect expect;
    std::vector<std::string> targets;  // the files it writes, relative to the folder
    bool as_nobody = false;
    void (*setup)(const fs::path& dir) = nullptr;
};

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Sample() {
    const Image image = SampleImage();
    return std::string(image.begin(), image.end());
}

// What a run says on standard error but for the dry run's own line and
// the real run's backup, which a dry run keeps none of.
std::string Said(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("dry run:") == std::string::npos && line.find("weapons-dat: kept the old ") != 0)
            kept += line + "\n";
    return kept;
}

std::string Named(std::size_t length) { return std::string(length - 4, 'n') + ".dat"; }

// ro/W.dat, the other user's, in a folder of theirs no one may write.
void ReadOnlyFolder(const fs::path& dir) {
    fs::create_directory(dir / "ro");
    Put(dir / "ro" / "W.dat", Sample());
    chown((dir / "ro" / "W.dat").c_str(), kNobody, kNobody);
    chown((dir / "ro").c_str(), kNobody, kNobody);
    chmod((dir / "ro").c_str(), 0555);
}

// sticky/W.dat, another user's to be, in a folder anyone may add to but
// only a file's owner replace in.
void StickyFolder(const fs::path& dir) {
    fs::create_directory(dir / "sticky");
    chmod((dir / "sticky").c_str(), 01777);
    Put(dir / "sticky" / "W.dat", Sample());
    chmod((dir / "sticky" / "W.dat").c_str(), 0666);
}

std::vector<DryCase> Cases() {
    std::vector<DryCase> cases = {
        {"a read-only folder",
         {"load", "mod.csv", "-o", "ro/W.dat"},
         Expect::kBothRefuse,
         {"ro/W.dat"},
         true,
         ReadOnlyFolder},
        {"edit in place in a read-only folder",
         {"edit", "ro/W.dat", "ammo+=1", "-o", "ro/W.dat"},
         Expect::kBothRefuse,
         {"ro/W.dat"},
         true,
         ReadOnlyFolder},
        {"a sticky folder, the file another user's",
         {"load", "mod.csv", "-o", "sticky/W.dat"},
         Expect::kBothRefuse,
         {"sticky/W.dat"},
         true,
         StickyFolder},
        {"edit in place in a sticky folder, the file another user's",
         {"edit", "sticky/W.dat", "ammo+=1", "-o", "sticky/W.dat"},
         Expect::kBothRefuse,
         {"sticky/W.dat"},
         true,
         StickyFolder},
        {"a name of 256 bytes", {"load", "mod.csv", "-o", Named(256)}, Expect::kBothRefuse, {Named(256)}},
        {"-o and --report one file through a folder link",
         {"merge", "W.dat", "mod.csv", "-o", "out/M.dat", "--report", "link/M.dat"},
         Expect::kBothRefuse,
         {"out/M.dat"},
         false,
         [](const fs::path& dir) {
             fs::create_directory(dir / "out");
             fs::create_directory_symlink("out", dir / "link");
         }},
        {"-o and --report through a folder link, two files",
         {"merge", "W.dat", "mod.csv", "-o", "out/M.dat", "--report", "link/R.csv"},
         Expect::kBothWrite,
         {"out/M.dat", "out/R.csv"},
         false,
         [](const fs::path& dir) {
             fs::create_directory(dir / "out");
             fs::create_directory_symlink("out", dir / "link");
         }},
        {"a read-only file",
         {"load", "mod.csv", "-o", "W.dat"},
         Expect::kBothRefuse,
         {"W.dat"},
         false,
         [](const fs::path& dir) { chmod((dir / "W.dat").c_str(), 0444); }},
        {"a folder",
         {"load", "mod.csv", "-o", "out"},
         Expect::kBothRefuse,
         {"out"},
         false,
         [](const fs::path& dir) { fs::create_directory(dir / "out"); }},
        {"a folder that isn't there", {"load", "mod.csv", "-o", "gone/W.dat"}, Expect::kBothRefuse, {"gone/W.dat"}},
        {"an input", {"apply", "W.dat", "changes.csv", "-o", "changes.csv"}, Expect::kBothRefuse, {"changes.csv"}},
    };
    // Every length up to the most a name may have: wherever the PID's
    // width puts the temporary name's edge, it must fit beside it. The
    // lock's edge (NAME.lock) and the backup's (NAME.~1~) are tried on
    // both sides.
    auto sample = [](const fs::path& dir) {
        for (std::size_t n = 243; n <= 255; ++n) Put(dir / Named(n), Sample());
    };
    for (std::size_t length = 243; length <= 255; ++length) {
        const std::string name = Named(length);
        cases.push_back({"load onto a name of " + std::to_string(length) + " bytes",
                         {"load", "mod.csv", "-o", name},
                         Expect::kBothWrite,
                         {name},
                         false,
                         sample});
    }
    for (const std::size_t length : {243, 250, 251, 255}) {
        const std::string name = Named(length);
        cases.push_back({"edit in place a name of " + std::to_string(length) + " bytes",
                         {"edit", name, "ammo+=1", "-o", name},
                         Expect::kBothWrite,
                         {name},
                         false,
                         sample});
    }
    for (const std::size_t length : {251, 252, 255}) {
        const std::string name = Named(length);
        cases.push_back({"load --backup onto a name of " + std::to_string(length) + " bytes",
                         {"load", "mod.csv", "-o", name, "--backup"},
                         Expect::kAgree,
                         {name},
                         false,
                         sample});
    }
    return cases;
}

// Another user's run: only root may become one.
void BecomeNobody() {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(124);
}

// Each case run with --dry-run, then without, in a folder of its own.
void ExpectAlike(const std::vector<DryCase>& cases) {
    const ScratchFolder scratch;
    const fs::path root = scratch.path;
    chmod(root.c_str(), 0755);
    for (const DryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root / "w";
        fs::remove_all(dir);
        Scenario fixture;
        MakeFixture(dir, fixture);
        chmod(dir.c_str(), 0755);
        if (c.setup) c.setup(dir);
        const FolderState start = StateOf(dir);
        const std::function<void()> user = c.as_nobody ? BecomeNobody : std::function<void()>();

        std::vector<std::string> dry_args = c.args;
        dry_args.push_back("--dry-run");
        const ChildEnd dry = RunForked(dry_args, dir, root / "dry", user);
        EXPECT_TRUE(start == StateOf(dir)) << "the dry run changed the folder";
        const ChildEnd real = RunForked(c.args, dir, root / "real", user);

        ASSERT_TRUE(dry.Exited() && real.Exited()) << dry.How() << ", " << real.How();
        EXPECT_EQ(real.Status(), dry.Status()) << "the real run said:\n" << real.err << "the dry run:\n" << dry.err;
        EXPECT_EQ(Said(real.err), Said(dry.err));
        const bool written = real.Status() == 0;
        if (c.expect == Expect::kBothWrite) {
            EXPECT_EQ(0, real.Status()) << real.err;
            EXPECT_EQ(0, dry.Status()) << dry.err;
        }
        if (c.expect == Expect::kBothRefuse) {
            EXPECT_EQ(2, real.Status()) << real.err;
            EXPECT_EQ(2, dry.Status()) << dry.err;
        }
        // What the real run made: the target, and with --backup its backup.
        for (const auto& [name, state] : StateOf(dir)) {
            bool made = false;
            for (const std::string& target : c.targets) {
                if (name == target) {
                    made = true;
                    const bool changed = !start.count(name) || !(state == start.at(name));
                    EXPECT_EQ(written, changed) << target << (written ? " isn't new" : " changed");
                }
                if (written && BackupNumberOf(name, target) == 1) made = true;
            }
            if (!made && !(start.count(name) && state == start.at(name))) ADD_FAILURE() << "the real run left " << name;
        }
    }
}

std::vector<DryCase> CasesAs(bool nobody) {
    std::vector<DryCase> chosen;
    for (const DryCase& c : Cases())
        if (c.as_nobody == nobody) chosen.push_back(c);
    return chosen;
}

TEST(DryRun, RefusesWhatTheWriteRefusesAndChangesNothing) { ExpectAlike(CasesAs(false)); }

TEST(DryRun, RefusesWhatAnotherUsersWriteRefusesAndChangesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "these run as another user, which only root may become";
    ExpectAlike(CasesAs(true));
}

}  // namespace
