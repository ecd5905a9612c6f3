// The shared replace on the headless stand-in, under each documented way
// the replace and the move can fail: the old contents or the new are always
// left whole under a name, and the outcome says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "door_wide.h"
#include "headless.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

const Image kOld(1400, 0x5A);
const Image kNew(1330, 0x21);
constexpr char kTarget[] = "Weapons.dat";
constexpr char kWritten[] = "wdt1A2B.TMP";
constexpr char kAside[] = "~RFWeapons.dat";  // where 1177 leaves the old file

// What a case leaves in the folder: each name, and whether it holds the old
// contents or the new.
enum Contents { kOldContents, kNewContents, kAFolder };
using Folder = std::map<std::string, Contents>;

// The folder's files, each named by what it holds; anything else fails.
Folder Listing(const fs::path& dir) {
    Folder found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            found[name] = kAFolder;
            continue;
        }
        const Image bytes = ReadBytes(entry.path());
        if (bytes == kOld)
            found[name] = kOldContents;
        else if (bytes == kNew)
            found[name] = kNewContents;
        else
            ADD_FAILURE() << name << " holds neither the old contents nor the new";
    }
    return found;
}

// ASCII paths, widened as the W calls take them.
std::wstring Wide(const fs::path& path) {
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());
}

// What stands at the target's name before the replace.
enum Target { kNothing, kFile, kFileHeldOpen, kReadOnlyFile, kFolder };

struct Case {
    const char* name;
    Target target;
    DWORD replace_fault;  // armed for ReplaceFileW, 0 for none
    DWORD move_fault;     // armed for MoveFileExW, 0 for none
    ReplaceOutcome outcome;
    DWORD error;  // GetLastError() after a failure
    Folder after;
};

constexpr DWORD kDenied = ERROR_ACCESS_DENIED;
constexpr DWORD k1175 = ERROR_UNABLE_TO_REMOVE_REPLACED;     // both keep their names
constexpr DWORD k1176 = ERROR_UNABLE_TO_MOVE_REPLACEMENT;    // the target deleted
constexpr DWORD k1177 = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;  // the target moved aside
constexpr DWORD kHeld = ERROR_SHARING_VIOLATION;
constexpr ReplaceOutcome kReplaced = ReplaceOutcome::kReplaced;
constexpr ReplaceOutcome kUntouched = ReplaceOutcome::kTargetUntouched;
constexpr ReplaceOutcome kKept = ReplaceOutcome::kWrittenKept;

TEST(ReplaceWithWritten, LeavesTheOldContentsOrTheNewWholeAndSaysWhich) {
    const Folder in_place_old_aside = {{kTarget, kNewContents}, {kAside, kOldContents}};
    const Folder kept_old_aside = {{kWritten, kNewContents}, {kAside, kOldContents}};
    const Case cases[] = {
        {"over a file", kFile, 0, 0, kReplaced, 0, {{kTarget, kNewContents}}},
        {"to a new name", kNothing, 0, 0, kReplaced, 0, {{kTarget, kNewContents}}},
        {"replace refused", kFile, kDenied, 0, kUntouched, kDenied, {{kTarget, kOldContents}}},
        {"replaced file can't be removed", kFile, k1175, 0, kUntouched, k1175, {{kTarget, kOldContents}}},
        {"target deleted, then moved into place", kFile, k1176, 0, kReplaced, 0, {{kTarget, kNewContents}}},
        {"target deleted, and the move fails", kFile, k1176, kDenied, kKept, kDenied, {{kWritten, kNewContents}}},
        {"target moved aside, then moved into place", kFile, k1177, 0, kReplaced, 0, in_place_old_aside},
        {"target moved aside, and the move fails", kFile, k1177, kDenied, kKept, kDenied, kept_old_aside},
        {"move to a new name fails", kNothing, 0, kDenied, kUntouched, kDenied, {}},
        {"target held open by another program", kFileHeldOpen, 0, 0, kUntouched, kHeld, {{kTarget, kOldContents}}},
        {"target a folder", kFolder, 0, 0, kUntouched, kDenied, {{kTarget, kAFolder}}},
        {"target read-only", kReadOnlyFile, 0, 0, kUntouched, kDenied, {{kTarget, kOldContents}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        const fs::path dir = ScratchDir();
        const fs::path target = dir / kTarget, written = dir / kWritten;
        if (c.target == kFolder) fs::create_directory(target);
        if (c.target == kFile || c.target == kFileHeldOpen || c.target == kReadOnlyFile) {
            WriteBytes(target, kOld);
            fs::permissions(target, fs::perms(c.target == kReadOnlyFile ? 0444 : 0640));
        }
        if (c.target == kFileHeldOpen) headless::HoldOpen(target.string());
        WriteBytes(written, kNew);
        fs::permissions(written, fs::perms(0600));
        if (c.replace_fault) headless::FailNextReplace(c.replace_fault);
        if (c.move_fault) headless::FailNextMove(c.move_fault);

        EXPECT_EQ(ReplaceWithWritten(Wide(target).c_str(), Wide(written).c_str()), c.outcome);
        if (c.outcome != kReplaced) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(Listing(dir), c.after);
        if (fs::exists(target)) fs::permissions(target, fs::perms::owner_all);
        fs::remove_all(dir);
    }
}

// ReplaceFileW, not a move: the target keeps its mode (its attributes and
// ACL on Windows).
TEST(ReplaceWithWritten, AnExistingTargetKeepsItsMode) {
    headless::Reset();
    const fs::path dir = ScratchDir();
    WriteBytes(dir / kTarget, kOld);
    fs::permissions(dir / kTarget, fs::perms(0604));
    WriteBytes(dir / kWritten, kNew);
    fs::permissions(dir / kWritten, fs::perms(0600));
    EXPECT_EQ(ReplaceWithWritten(Wide(dir / kTarget).c_str(), Wide(dir / kWritten).c_str()), ReplaceOutcome::kReplaced);
    EXPECT_EQ(fs::status(dir / kTarget).permissions(), fs::perms(0604));
    fs::remove_all(dir);
}

// A target that can't be opened for deletion fails before the replace and
// the move are tried, so that a system that would let them through (Wine)
// still leaves the target alone.
TEST(ReplaceWithWritten, ATargetThatCantBeOpenedForDeletionIsNeitherReplacedNorMovedOnto) {
    headless::Reset();
    const fs::path dir = ScratchDir();
    WriteBytes(dir / kTarget, kOld);
    WriteBytes(dir / kWritten, kNew);
    headless::HoldOpen((dir / kTarget).string());
    EXPECT_EQ(ReplaceWithWritten(Wide(dir / kTarget).c_str(), Wide(dir / kWritten).c_str()),
              ReplaceOutcome::kTargetUntouched);
    const std::vector<std::string>& calls = headless::Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReplaceFileW"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MoveFileExW"), 0);
    fs::remove_all(dir);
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
        EXPECT_EQ(DoorKind::kRegular, target.kind);
    }
    ASSERT_TRUE(ResolveTarget(Wide(dir / "new.dat").c_str(), final.data(), target));
    EXPECT_EQ(Wide(dir / "new.dat"), final.data());
    EXPECT_EQ(DoorKind::kMissing, target.kind);
    fs::create_symlink("missing.dat", dir / "dangling.dat");
    EXPECT_FALSE(ResolveTarget(Wide(dir / "dangling.dat").c_str(), final.data(), target));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    fs::remove_all(dir);
}

// A whole write through the door: a failed write, flush or close of the new
// file leaves the old one and no other; the flush comes before the replace.
TEST(DoorWrite, WholeOrNotAtAll) {
    for (const char* failing : {"WriteFile", "FlushFileBuffers", "CloseHandle", ""}) {
        SCOPED_TRACE(failing);
        headless::Reset();
        const fs::path dir = ScratchDir();
        WriteBytes(dir / kTarget, kOld);
        if (*failing) headless::FailCall(failing, 1);
        std::vector<wchar_t> kept(kLongPathSize);
        const DoorWrite outcome = WriteWhole(Wide(dir / kTarget).c_str(), kNew.data(), 1330, kept.data());
        EXPECT_EQ(*failing ? DoorWrite::kFailed : DoorWrite::kDone, outcome);
        EXPECT_EQ(Listing(dir), (Folder{{kTarget, *failing ? kOldContents : kNewContents}}));
        const std::vector<std::string>& calls = headless::Calls();
        if (!*failing)
            EXPECT_LT(std::find(calls.begin(), calls.end(), "FlushFileBuffers"),
                      std::find(calls.begin(), calls.end(), "ReplaceFileW"));
        fs::remove_all(dir);
    }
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
