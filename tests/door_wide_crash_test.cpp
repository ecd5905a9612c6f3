// A write of the door's wide half stopped at each of its calls in turn, on
// the headless stand-in: a child process ends itself just before call k,
// then the folder is looked at. After any stop the target is the old file or
// the new, whole; an earlier backup is as it was; a backup the run numbered
// is the old file whole; and the next write removes what the stopped run
// left. For the editor's Save, and for a write that compares and keeps a
// backup as weapons-dat's does, by a hard link or by a copy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "door_wide.h"
#include "file_open_save.h"
#include "headless.h"
#include "table_fixture.h"
#include "windows_calls_hook.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTarget[] = "Weapons.dat";
constexpr char kEarlierBackup[] = "Weapons.dat.~1~";
constexpr int kFinished = 0;
constexpr int kStopped = 77;

enum class Writer { kEditorSave, kBackupByLink, kBackupByCopy };

// An image of the editor's whose every row holds `seed`.
Image ImageOf(int seed) {
    ClearTable();
    for (int i = 0; i < kWeaponCount; ++i) {
        val_id[i] = static_cast<signed char>(seed + i);
        for (int k = 0; k < kStatCount; ++k) the_table.stats[k][i] = static_cast<unsigned short>(seed * 100 + k);
    }
    return EncodeTable();
}

const Image kEarliest = ImageOf(1), kOld = ImageOf(2), kNew = ImageOf(3), kNewer = ImageOf(4);

std::wstring Wide(const fs::path& path) {
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());
}

// `bytes` to `target` as `writer` writes.
void Write(Writer writer, const fs::path& target, const Image& bytes) {
    if (writer == Writer::kEditorSave) {
        DecodeWeapons(bytes.data(), the_table);
        HWND window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        headless::QueueDialogAnswer(target.string());
        DoFileOpenSave(window, kModeSave);
        return;
    }
    const PolicyRequest<wchar_t> request = {bytes.data(), bytes.size(), true, true, nullptr, nullptr, nullptr};
    static PolicyNames<wchar_t, kLongPathSize> names;
    WriteByPolicy<WindowsSystem>(Wide(target).c_str(), request, names);
}

int stop_at;
bool links;

bool StopHook(const char* call, int number) {
    if (number == stop_at) _exit(kStopped);
    return !links && std::strcmp(call, "CreateHardLinkW") == 0;
}

// Whether the write, in a child process, was stopped before its call
// `number`: false when it made fewer calls.
bool StoppedAt(int number, Writer writer, const fs::path& target) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        stop_at = number;
        links = writer != Writer::kBackupByCopy;
        HookWindowsCalls(StopHook);
        Write(writer, target, kNew);
        _exit(kFinished);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) == kStopped;
}

// A new file's name, or an old file's kept aside for its backup.
bool IsTemporary(const std::string& name) {
    return name.size() > 4 &&
           (name.compare(name.size() - 4, 4, ".tmp") == 0 || name.compare(name.size() - 4, 4, ".old") == 0);
}

// Whether a backup of this run's, not the earlier one, holds the old file.
bool OldFileBackedUp(const fs::path& dir) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Weapons.dat.~", 0) == 0 && name != kEarlierBackup && ReadBytes(entry.path()) == kOld)
            return true;
    }
    return false;
}

// What is wrong with the folder after a stop, or after the next write
// (`swept`), whose target is to hold one of `allowed`; "" when nothing is.
std::string WhatIsWrong(const fs::path& dir, const std::vector<Image>& allowed, bool swept) {
    std::string wrong;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const Image bytes = ReadBytes(entry.path());
        if (name == kTarget) {
            if (std::find(allowed.begin(), allowed.end(), bytes) == allowed.end())
                wrong += "; the target is neither file whole";
        } else if (name == kEarlierBackup) {
            if (bytes != kEarliest) wrong += "; the earlier backup changed";
        } else if (name.rfind("Weapons.dat.~", 0) == 0) {
            // A backup of this run's, or of the next write's.
            if (bytes != kOld && !(swept && bytes == kNew)) wrong += "; " + name + " isn't an old file whole";
        } else if (!IsTemporary(name) || swept) {
            wrong += "; " + name + " is left";
        }
    }
    if (!fs::exists(dir / kTarget)) wrong += "; the target is gone";
    return wrong;
}

// Each stop of a write by `writer`: the states seen and those wrong.
struct Explored {
    int states = 0;
    int violations = 0;
    int old_only_aside = 0;  // the old file under a temporary name alone
};

Explored StopAtEachCall(Writer writer, const fs::path& dir) {
    Explored explored;
    const fs::path target = dir / kTarget;
    for (int number = 1;; ++number) {
        SCOPED_TRACE("stopped before call " + std::to_string(number));
        headless::Reset();
        fs::remove_all(dir);
        fs::create_directory(dir);
        WriteBytes(target, kOld);
        WriteBytes(dir / kEarlierBackup, kEarliest);
        if (!StoppedAt(number, writer, target)) break;
        ++explored.states;
        bool backed_up = false, aside = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            backed_up |= name.rfind("Weapons.dat.~", 0) == 0 && name != kEarlierBackup;
            aside |= IsTemporary(name) && ReadBytes(entry.path()) == kOld;
        }
        // The write happened and its backup has no number yet: the next write
        // gives it one.
        const bool only_aside = aside && !backed_up && ReadBytes(target) == kNew;
        explored.old_only_aside += only_aside;
        std::string wrong = WhatIsWrong(dir, {kOld, kNew}, false);
        headless::Reset();
        Write(writer, target, kNewer);
        std::string after = WhatIsWrong(dir, {kNewer}, true);
        if (only_aside && !OldFileBackedUp(dir)) after += "; the backup of the stopped write was lost";
        if (!after.empty()) wrong += " and after the next write" + after;
        if (!wrong.empty()) {
            ++explored.violations;
            ADD_FAILURE() << wrong.substr(2);
        }
    }
    return explored;
}

TEST(WideWriteStopped, EachStopLeavesTheOldFileOrTheNewAndTheNextWriteSweeps) {
    const struct {
        const char* name;
        Writer writer;
    } writers[] = {
        {"the editor's Save", Writer::kEditorSave},
        {"a write keeping a backup by a hard link", Writer::kBackupByLink},
        {"a write keeping a backup by a copy", Writer::kBackupByCopy},
    };
    const fs::path dir = ScratchDir();
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const Explored explored = StopAtEachCall(w.writer, dir);
        EXPECT_GT(explored.states, 10);
        EXPECT_EQ(explored.violations, 0);
        std::printf("%s: %d states, %d violations, %d with the old file only under a temporary name\n", w.name,
                    explored.states, explored.violations, explored.old_only_aside);
    }
    fs::remove_all(dir);
}

}  // namespace
