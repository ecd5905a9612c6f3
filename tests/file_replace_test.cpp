// The shared replace on the headless stand-in, under each documented way
// the replace and the move can fail: the old contents or the new are always
// left whole under a name, and the outcome says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "file_replace.h"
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

struct Case {
    const char* name;
    bool target_exists;
    void (*arm)(const fs::path& target);
    ReplaceOutcome outcome;
    DWORD error;  // GetLastError() after a failure
    Folder after;
};

TEST(ReplaceWithWritten, LeavesTheOldContentsOrTheNewWholeAndSaysWhich) {
    const Case cases[] = {
        {"over a file", true, [](const fs::path&) {}, ReplaceOutcome::kReplaced, 0, {{kTarget, kNewContents}}},
        {"to a new name", false, [](const fs::path&) {}, ReplaceOutcome::kReplaced, 0, {{kTarget, kNewContents}}},
        {"replace refused",
         true,
         [](const fs::path&) { headless::FailNextReplace(ERROR_ACCESS_DENIED); },
         ReplaceOutcome::kTargetUntouched,
         ERROR_ACCESS_DENIED,
         {{kTarget, kOldContents}}},
        {"replaced file can't be removed",
         true,
         [](const fs::path&) { headless::FailNextReplace(ERROR_UNABLE_TO_REMOVE_REPLACED); },
         ReplaceOutcome::kTargetUntouched,
         ERROR_UNABLE_TO_REMOVE_REPLACED,
         {{kTarget, kOldContents}}},
        {"target deleted, then moved into place",
         true,
         [](const fs::path&) { headless::FailNextReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT); },
         ReplaceOutcome::kReplaced,
         0,
         {{kTarget, kNewContents}}},
        {"target deleted, and the move fails",
         true,
         [](const fs::path&) {
             headless::FailNextReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
             headless::FailNextMove(ERROR_ACCESS_DENIED);
         },
         ReplaceOutcome::kWrittenKept,
         ERROR_ACCESS_DENIED,
         {{kWritten, kNewContents}}},
        {"target moved aside, then moved into place",
         true,
         [](const fs::path&) { headless::FailNextReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2); },
         ReplaceOutcome::kReplaced,
         0,
         {{kTarget, kNewContents}, {kAside, kOldContents}}},
        {"target moved aside, and the move fails",
         true,
         [](const fs::path&) {
             headless::FailNextReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
             headless::FailNextMove(ERROR_ACCESS_DENIED);
         },
         ReplaceOutcome::kWrittenKept,
         ERROR_ACCESS_DENIED,
         {{kWritten, kNewContents}, {kAside, kOldContents}}},
        {"move to a new name fails",
         false,
         [](const fs::path&) { headless::FailNextMove(ERROR_ACCESS_DENIED); },
         ReplaceOutcome::kTargetUntouched,
         ERROR_ACCESS_DENIED,
         {}},
        {"target held open by another program",
         true,
         [](const fs::path& target) { headless::HoldOpen(target.string()); },
         ReplaceOutcome::kTargetUntouched,
         ERROR_SHARING_VIOLATION,
         {{kTarget, kOldContents}}},
        {"target a folder",
         false,
         [](const fs::path& target) { fs::create_directory(target); },
         ReplaceOutcome::kTargetUntouched,
         ERROR_ACCESS_DENIED,
         {{kTarget, kAFolder}}},
        {"target read-only",
         true,
         [](const fs::path& target) { fs::permissions(target, fs::perms(0444)); },
         ReplaceOutcome::kTargetUntouched,
         ERROR_ACCESS_DENIED,
         {{kTarget, kOldContents}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        const fs::path dir = ScratchDir();
        const fs::path target = dir / kTarget, written = dir / kWritten;
        if (c.target_exists) {
            WriteBytes(target, kOld);
            fs::permissions(target, fs::perms(0640));
        }
        WriteBytes(written, kNew);
        fs::permissions(written, fs::perms(0600));
        c.arm(target);

        EXPECT_EQ(ReplaceWithWritten(Wide(target).c_str(), Wide(written).c_str()), c.outcome);
        if (c.outcome != ReplaceOutcome::kReplaced) EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(Listing(dir), c.after);
        fs::permissions(dir, fs::perms::owner_all);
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

}  // namespace
