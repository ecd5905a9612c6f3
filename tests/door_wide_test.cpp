// The shared replace on the headless stand-in, under each documented way
// the replace and the move can fail: the old contents or the new are always
// left whole under a name, and the outcome says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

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

}  // namespace
