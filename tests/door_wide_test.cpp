// The door's wide half on the headless stand-in: the one write policy over
// the Win32 calls (one move puts the new file in place, a backup is numbered
// only after it, a stopped run's files are swept), its dry run, its names
// and its bounded read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door_wide.h"
#include "headless.h"
#include "table_fixture.h"
#include "temporary_name.h"
#include "windows_calls.h"
#include "windows_calls_hook.h"

namespace fs = std::filesystem;

namespace {

const Image kOld(1400, 0x5A);
const Image kNew(1330, 0x21);
const Image kEarliest(30, 0x77);
constexpr char kTarget[] = "Weapons.dat";

// A folder's entries: each file's bytes, and a folder as "<folder>".
using Folder = std::map<std::string, Image>;
const Image kAFolder = {'<', 'f', 'o', 'l', 'd', 'e', 'r', '>'};

Folder Listing(const fs::path& dir) {
    Folder found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        found[entry.path().filename().string()] = entry.is_directory() ? kAFolder : ReadBytes(entry.path());
    return found;
}

// ASCII paths, widened as the W calls take them.
std::wstring Wide(const fs::path& path) {
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());
}

struct Written {
    PolicyOutcome outcome;
    DWORD error;  // GetLastError() after it
    std::string backup;
};

// `bytes` to `path` by the policy (with `Sys` DryRun<WindowsSystem>, its
// dry run), comparing and keeping a backup as asked.
template <typename Sys = WindowsSystem>
Written WriteTo(const fs::path& path, const Image& bytes, bool backup, bool compare = false) {
    const PolicyRequest<wchar_t> request = {bytes.data(), bytes.size(), compare, backup, nullptr, nullptr, nullptr};
    auto names = std::make_unique<PolicyNames<wchar_t, kLongPathSize>>();
    SetLastError(0);
    const PolicyOutcome outcome = WriteByPolicy<Sys>(Wide(path).c_str(), request, *names);
    const DWORD error = GetLastError();
    const std::wstring shown = ShownPath(names->backup);
    return {outcome, error, std::string(shown.begin(), shown.end())};
}

class WideWrite : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        UnhookWindowsCalls();
        dir = ScratchDir();
        target = dir / kTarget;
    }
    void TearDown() override {
        UnhookWindowsCalls();
        fs::permissions(dir, fs::perms::owner_all);
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            fs::permissions(entry.path(), fs::perms::owner_all);
        fs::remove_all(dir);
    }
    fs::path dir, target;
};

// What stands at the target's name before the write.
enum Standing { kNothing, kFile, kFileHeldOpen, kReadOnlyFile, kFolder, kFileInAClosedFolder };

// The new file takes the target's name in one move, after it is flushed and
// closed; whatever refuses the move or the write leaves the target as it
// was and nothing beside it.
TEST_F(WideWrite, OneMoveLeavesTheOldFileOrTheNewWhole) {
    const struct {
        const char* name;
        Standing standing;
        DWORD move_fault;  // armed for MoveFileExW, 0 for none
        PolicyOutcome outcome;
        DWORD error;
        Folder after;
    } cases[] = {
        {"over a file", kFile, 0, PolicyOutcome::kWritten, 0, {{kTarget, kNew}}},
        {"to a new name", kNothing, 0, PolicyOutcome::kWritten, 0, {{kTarget, kNew}}},
        {"the move refused",
         kFile,
         ERROR_ACCESS_DENIED,
         PolicyOutcome::kFailed,
         ERROR_ACCESS_DENIED,
         {{kTarget, kOld}}},
        {"the move to a new name refused",
         kNothing,
         ERROR_ACCESS_DENIED,
         PolicyOutcome::kFailed,
         ERROR_ACCESS_DENIED,
         {}},
        {"held open by another program",
         kFileHeldOpen,
         0,
         PolicyOutcome::kFailed,
         ERROR_SHARING_VIOLATION,
         {{kTarget, kOld}}},
        {"read-only", kReadOnlyFile, 0, PolicyOutcome::kReadOnly, 0, {{kTarget, kOld}}},
        {"a folder", kFolder, 0, PolicyOutcome::kFolder, 0, {{kTarget, kAFolder}}},
        {"in a folder that takes no new name",
         kFileInAClosedFolder,
         0,
         PolicyOutcome::kFailed,
         ERROR_ACCESS_DENIED,
         {{kTarget, kOld}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        fs::permissions(dir, fs::perms::owner_all);
        if (fs::exists(target)) fs::permissions(target, fs::perms::owner_all);
        fs::remove_all(target);
        if (c.standing == kFolder) fs::create_directory(target);
        if (c.standing != kNothing && c.standing != kFolder) WriteBytes(target, kOld);
        if (c.standing == kReadOnlyFile) fs::permissions(target, fs::perms(0444));
        if (c.standing == kFileHeldOpen) headless::HoldOpen(target.string());
        if (c.standing == kFileInAClosedFolder) fs::permissions(dir, fs::perms(0555));
        if (c.move_fault) headless::FailNextMove(c.move_fault);

        const Written written = WriteTo(target, kNew, false);
        EXPECT_EQ(written.outcome, c.outcome);
        if (c.error) EXPECT_EQ(written.error, c.error);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(Listing(dir), c.after);
    }
    // The last write's calls: flushed and closed, then one move, and no other
    // call that replaces.
    headless::Reset();
    WriteBytes(target, kOld);
    ASSERT_EQ(WriteTo(target, kNew, false).outcome, PolicyOutcome::kWritten);
    const std::vector<std::string>& calls = headless::Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MoveFileExW"), 1);
    const auto move = std::find(calls.begin(), calls.end(), "MoveFileExW");
    EXPECT_LT(std::find(calls.begin(), calls.end(), "FlushFileBuffers"), move);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "CloseHandle") < move, true);
}

// The replaced file's attributes (the new one marked as changed) and its
// creation time go to the new file before the move. Its permissions are a
// new file's: a move carries none over, as no ACL is.
TEST_F(WideWrite, TheNewFileTakesTheOldOnesAttributesAndCreationTime) {
    WriteBytes(target, kOld);
    fs::permissions(target, fs::perms(0604));
    ASSERT_TRUE(SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    const FILETIME created = {0x12345678, 0x01D00000};
    HANDLE file = CreateFileW(Wide(target).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, &created, nullptr, nullptr));
    CloseHandle(file);

    ASSERT_EQ(WriteTo(target, kNew, false).outcome, PolicyOutcome::kWritten);
    EXPECT_EQ(ReadBytes(target), kNew);
    file = CreateFileW(Wide(target).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    CloseHandle(file);
    EXPECT_EQ(info.dwFileAttributes,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(info.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
    EXPECT_EQ(info.ftCreationTime.dwHighDateTime, created.dwHighDateTime);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666 & ~mask));
}

// A regular file that holds the bytes is left alone when asked to compare;
// one that differs in a byte or in length is written.
TEST_F(WideWrite, AFileThatHoldsTheBytesAlreadyIsLeftAlone) {
    Image longer = kNew;
    longer.push_back(0x21);
    Image other = kNew;
    other[700] ^= 1;
    const struct {
        const char* name;
        Image there;
        PolicyOutcome outcome;
    } cases[] = {
        {"the same bytes", kNew, PolicyOutcome::kUnchanged},
        {"a byte more", longer, PolicyOutcome::kWritten},
        {"a byte other", other, PolicyOutcome::kWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        WriteBytes(target, c.there);
        EXPECT_EQ(WriteTo(target, kNew, true, true).outcome, c.outcome);
        const std::vector<std::string>& calls = headless::Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "MoveFileExW") > 0, c.outcome == PolicyOutcome::kWritten);
        EXPECT_EQ(ReadBytes(target), kNew);
        fs::remove(dir / "Weapons.dat.~1~");
        EXPECT_EQ(Listing(dir).size(), 1u);
    }
}

// Each backup is the old file, by a hard link or, where the volume makes
// none, a flushed copy keeping its last write time, under the number after
// the highest there (a leading zero or no number is none), never over a name
// another run takes meanwhile.
TEST_F(WideWrite, EachBackupIsTheOldFileUnderTheNextNumber) {
    const struct {
        const char* name;
        bool links;
    } ways[] = {{"a hard link", true}, {"a copy", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        headless::Reset();
        fs::remove_all(dir);
        fs::create_directory(dir);
        WriteBytes(target, Image{1});
        const auto written_at = fs::file_time_type::clock::now() - std::chrono::hours(50);
        fs::last_write_time(target, written_at);
        for (const char* other : {"Weapons.dat.~6~", "Weapons.dat.~07~", "Weapons.dat.~x~", "Weapons.dat.~9"})
            WriteBytes(dir / other, Image{6});
        if (!way.links)
            DoorWindowsCalls().CreateHardLinkW = [](LPCWSTR, LPCWSTR, LPVOID) -> BOOL {
                SetLastError(ERROR_NOT_SUPPORTED);
                return FALSE;
            };
        const Written first = WriteTo(target, Image{2}, true);
        ASSERT_EQ(first.outcome, PolicyOutcome::kWritten);
        EXPECT_EQ(first.backup, (dir / "Weapons.dat.~7~").string());
        ASSERT_EQ(WriteTo(target, Image{3}, true).outcome, PolicyOutcome::kWritten);
        UnhookWindowsCalls();
        EXPECT_EQ(fs::last_write_time(dir / "Weapons.dat.~7~"), written_at);
        EXPECT_EQ(fs::hard_link_count(dir / "Weapons.dat.~7~"), 1u);
        const std::vector<std::string>& calls = headless::Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CopyFileW"), way.links ? 0 : 2);
        Folder expected = {{kTarget, Image{3}},           {"Weapons.dat.~7~", Image{1}},  {"Weapons.dat.~8~", Image{2}},
                           {"Weapons.dat.~6~", Image{6}}, {"Weapons.dat.~07~", Image{6}}, {"Weapons.dat.~x~", Image{6}},
                           {"Weapons.dat.~9", Image{6}}};
        EXPECT_EQ(Listing(dir), expected);
    }

    // Another run's backup made between the count and the move: the next
    // number, the other left as it is.
    headless::Reset();
    fs::remove_all(dir);
    fs::create_directory(dir);
    WriteBytes(target, Image{1});
    DoorWindowsCalls().MoveFileExW = [](LPCWSTR from, LPCWSTR to, DWORD flags) -> BOOL {
        std::wstring name = to;
        const std::wstring shown = ShownPath(name.data());
        if (shown.size() > 4 && shown.compare(shown.size() - 4, 4, L".~1~") == 0)
            WriteBytes(std::string(shown.begin(), shown.end()), Image{9});
        return MoveFileExW(from, to, flags);
    };
    EXPECT_EQ(WriteTo(target, Image{2}, true).outcome, PolicyOutcome::kWritten);
    EXPECT_EQ(Listing(dir),
              (Folder{{kTarget, Image{2}}, {"Weapons.dat.~1~", Image{9}}, {"Weapons.dat.~2~", Image{1}}}));
}

// A stopped run's new file beside the target is removed once its process is
// gone and named so; one whose process still runs is named as left. Names
// of another target's, and this run's own, are not looked at.
TEST_F(WideWrite, TheSweepRemovesWhatStoppedRunsLeftAndNamesWhatItLeaves) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string gone = std::to_string(ended), running = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    const Folder kept = {{"Weapons.dat." + running + ".tmp", Image{2}},
                         {"Other.dat." + gone + ".tmp", Image{3}},
                         {"Weapons.dat." + own + "-3.tmp", Image{4}}};
    for (const auto& [name, bytes] : kept) WriteBytes(dir / name, bytes);
    WriteBytes(dir / ("Weapons.dat." + gone + ".tmp"), Image{1});
    WriteBytes(dir / ("Weapons.dat." + gone + "-1.tmp"), Image{1});
    WriteBytes(target, kOld);

    struct Said {
        std::map<std::string, bool> leftovers;
    } said;
    const auto note = [](void* context, const wchar_t* name, LeftoverFate fate, const wchar_t*) {
        const std::wstring shown = name;
        const std::string name_as_host = std::string(shown.begin(), shown.end());
        static_cast<Said*>(context)->leftovers[fs::path(name_as_host).filename().string()] =
            fate == LeftoverFate::kRemoved;
    };
    const PolicyRequest<wchar_t> request = {kNew.data(), kNew.size(), false, false, &said, nullptr, note};
    auto names = std::make_unique<PolicyNames<wchar_t, kLongPathSize>>();
    ASSERT_EQ(WriteByPolicy<WindowsSystem>(Wide(target).c_str(), request, *names), PolicyOutcome::kWritten);
    Folder expected = kept;
    expected[kTarget] = kNew;
    EXPECT_EQ(Listing(dir), expected);
    EXPECT_EQ(said.leftovers, (std::map<std::string, bool>{{"Weapons.dat." + gone + ".tmp", true},
                                                           {"Weapons.dat." + gone + "-1.tmp", true},
                                                           {"Weapons.dat." + running + ".tmp", false}}));
}

// The dry run asks the system what each step would meet, so it refuses what
// the write refuses with the same error, and leaves the folder as it was.
TEST_F(WideWrite, TheDryRunRefusesWhatTheWriteWouldAndMakesNothing) {
    const std::string at_the_limit(252, 'w');  // its backup's name, with ".~1~", is more than a folder takes
    const struct {
        const char* name;
        const char* file;
        Standing standing;
        PolicyOutcome outcome;
        DWORD error;
    } cases[] = {
        {"a new file", kTarget, kNothing, PolicyOutcome::kWritten, 0},
        {"over a file", kTarget, kFile, PolicyOutcome::kWritten, 0},
        {"held open by another program", kTarget, kFileHeldOpen, PolicyOutcome::kFailed, ERROR_SHARING_VIOLATION},
        {"a read-only file", kTarget, kReadOnlyFile, PolicyOutcome::kReadOnly, 0},
        {"a folder", kTarget, kFolder, PolicyOutcome::kFolder, 0},
        {"in a folder that takes no new name", kTarget, kFileInAClosedFolder, PolicyOutcome::kFailed,
         ERROR_ACCESS_DENIED},
        {"a name Windows refuses", "a<b.dat", kNothing, PolicyOutcome::kFailed, ERROR_INVALID_NAME},
        {"in a folder that isn't there", "missing/Weapons.dat", kNothing, PolicyOutcome::kFailed, ERROR_PATH_NOT_FOUND},
        {"a backup whose name is too long", at_the_limit.c_str(), kFile, PolicyOutcome::kBackupFailed,
         ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
        fs::create_directory(dir);
        const fs::path path = dir / c.file;
        if (c.standing == kFolder) fs::create_directory(path);
        if (c.standing != kNothing && c.standing != kFolder) WriteBytes(path, kOld);
        if (c.standing == kReadOnlyFile) fs::permissions(path, fs::perms(0444));
        if (c.standing == kFileHeldOpen) headless::HoldOpen(path.string());
        if (c.standing == kFileInAClosedFolder) fs::permissions(dir, fs::perms(0555));
        const Folder before = Listing(dir);

        const Written dry = WriteTo<DryRun<WindowsSystem>>(path, kNew, true);
        EXPECT_EQ(dry.outcome, c.outcome);
        if (c.error) EXPECT_EQ(dry.error, c.error);
        EXPECT_EQ(Listing(dir), before);
        const Written real = WriteTo(path, kNew, true);
        EXPECT_EQ(real.outcome, c.outcome);
        if (c.error) EXPECT_EQ(real.error, c.error);
    }
}

// Each call of a write failing in turn, as a full disk or a lost device
// makes it fail: a write that fails leaves the folder as it was; one that
// goes on despite it (a listing that fails) is whole, its backup the old
// file; one whose backup can't take its number has the old file under the
// temporary name it names.
TEST_F(WideWrite, ACallThatFailsLeavesTheTargetAsItWasAndNothingElse) {
    const struct {
        const char* name;
        bool backup;
        bool links;
    } ways[] = {
        {"no backup", false, true}, {"a backup by a hard link", true, true}, {"a backup by a copy", true, false}};
    static int failing;
    static bool links, reached;
    int failed = 0, violations = 0;
    for (const auto& way : ways) {
        links = way.links;
        for (failing = 1;; ++failing) {
            SCOPED_TRACE(std::string(way.name) + ", call " + std::to_string(failing) + " failing");
            headless::Reset();
            fs::remove_all(dir);
            fs::create_directory(dir);
            WriteBytes(target, kOld);
            WriteBytes(dir / "Weapons.dat.~1~", kEarliest);
            const Folder before = Listing(dir);
            reached = false;
            HookWindowsCalls([](const char* call, int number) {
                if (!links && std::string(call) == "CreateHardLinkW") return true;
                reached |= number == failing;
                return number == failing;
            });
            const Written written = WriteTo(target, kNew, way.backup);
            UnhookWindowsCalls();
            if (!reached) break;
            ++failed;
            Folder expected = before;
            const Folder after = Listing(dir);
            switch (written.outcome) {
            case PolicyOutcome::kFailed:
            case PolicyOutcome::kBackupFailed: break;
            case PolicyOutcome::kWritten:
                expected[kTarget] = kNew;
                if (way.backup) expected["Weapons.dat.~2~"] = kOld;
                break;
            case PolicyOutcome::kBackupUnnumbered:
                expected[kTarget] = kNew;
                expected[fs::path(written.backup).filename().string()] = kOld;
                break;
            default: ADD_FAILURE() << "outcome " << static_cast<int>(written.outcome);
            }
            if (after != expected) {
                ++violations;
                ADD_FAILURE() << "the folder isn't what the outcome " << static_cast<int>(written.outcome) << " says";
            }
        }
    }
    EXPECT_GT(failed, 40);
    std::printf("each call failing: %d writes, %d violations\n", failed, violations);
}

// A name is shown without the "\\?\" that every call keeps.
TEST(DoorNames, ShownWithoutTheLongPrefix) {
    const struct {
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {
        {L"\\\\?\\C:\\games\\W.dat.", L"C:\\games\\W.dat."},
        {L"\\\\?\\UNC\\server\\share\\W.dat", L"\\\\server\\share\\W.dat"},
        {L"C:\\games\\W.dat", L"C:\\games\\W.dat"},
        {L"\\\\server\\share\\W.dat", L"\\\\server\\share\\W.dat"},
    };
    for (const auto& c : cases) {
        std::wstring name = c.name;
        EXPECT_EQ(std::wstring(c.shown), ShownPath(name.data()));
    }
}

// Through a link, the file it leads to, by the long name the system gives,
// "\\?\" kept however long the name; the name as given where nothing is.
TEST(DoorNames, ATargetKeepsTheLongFormOfItsName) {
    headless::Reset();
    const fs::path dir = ScratchDir();
    fs::path deep = dir;
    while (deep.string().size() < 400) deep /= std::string(50, 'd');
    fs::create_directories(deep);
    WriteBytes(deep / "game.dat", kOld);
    fs::create_symlink(deep / "game.dat", dir / "link.dat");
    std::vector<wchar_t> final(kLongPathSize);
    DoorTarget target;
    for (const fs::path& named : {dir / "link.dat", deep / "game.dat"}) {
        ASSERT_TRUE(ResolveTarget(Wide(named).c_str(), final.data(), target));
        EXPECT_EQ(L"\\\\?\\" + Wide(fs::canonical(deep / "game.dat")), final.data());
        EXPECT_EQ(TargetKind::kRegular, target.kind);
        EXPECT_EQ(kOld.size(), target.size);
    }
    ASSERT_TRUE(ResolveTarget(Wide(dir / "new.dat").c_str(), final.data(), target));
    EXPECT_EQ(Wide(dir / "new.dat"), final.data());
    EXPECT_EQ(TargetKind::kMissing, target.kind);
    fs::create_symlink("missing.dat", dir / "dangling.dat");
    EXPECT_FALSE(ResolveTarget(Wide(dir / "dangling.dat").c_str(), final.data(), target));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    fs::remove_all(dir);
}

// Only what was read counts; a folder and a pipe aren't read.
TEST(DoorRead, WhatWasReadAndNoMore) {
    headless::Reset();
    const fs::path dir = ScratchDir();
    WriteBytes(dir / kTarget, kOld);
    Image buffer(2000);
    DWORD got = 0;
    bool more = false;
    FileIdentity identity, same;
    EXPECT_EQ(DoorRead::kDone, ReadBounded(Wide(dir / kTarget).c_str(), buffer.data(), 1330, got, more, identity));
    EXPECT_EQ(1330u, got);
    EXPECT_TRUE(more);
    ASSERT_TRUE(IdentityOf(Wide(dir / kTarget).c_str(), same));
    EXPECT_TRUE(identity == same);
    headless::ShrinkWhileRead(700);
    EXPECT_EQ(DoorRead::kDone, ReadBounded(Wide(dir / kTarget).c_str(), buffer.data(), 1330, got, more, identity));
    EXPECT_EQ(700u, got);
    EXPECT_FALSE(more);
    fs::create_directory(dir / "folder");
    EXPECT_EQ(DoorRead::kFolder, ReadBounded(Wide(dir / "folder").c_str(), buffer.data(), 1330, got, more, identity));
    ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
    EXPECT_EQ(DoorRead::kNotAFile, ReadBounded(Wide(dir / "fifo").c_str(), buffer.data(), 1330, got, more, identity));
    fs::remove_all(dir);
}

}  // namespace
