// weapons-dat's Windows replace on the headless stand-in: for each way the
// system's replace can fail, either the old file or the new one survives
// whole, and the message says which and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "headless.h"
#include "table_fixture.h"
#include "windows_target.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so contents compare byte for byte with the strings the
// cases expect.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before any
// later line reads it.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class WindowsReplace : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        dir = ScratchDir();
        target = dir / "Weapons.dat";
        temp = dir / "Weapons.dat.1234.tmp";
        Write(target, "old");
        Write(temp, "new");
    }
    // Removes the whole scratch folder, so files a case leaves behind, such as a "~RF" name,
    // cannot reach the next case.
    void TearDown() override {
        headless::Reset();
        fs::remove_all(dir);
    }

    // Each file in the folder as NAME=CONTENTS, by name, the replace's
    // made-up "~RF..." names as "~RF".
    std::string Folder() const {
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // Collapsing names that start with "~RF" keeps the listing free of the generated name.
            // The set sorts the entries, so two files list as "Weapons.dat.1234.tmp=new ~RF=old ",
            // each followed by a space.
            files.insert((name.rfind("~RF", 0) == 0 ? std::string("~RF") : name) + "=" + Text(entry.path()));
        }
        std::string listing;
        for (const std::string& file : files) listing += file + " ";
        return listing;
    }

    fs::path dir, target, temp;
};

TEST_F(WindowsReplace, EachFailureLeavesOneWholeFileAndSaysWhich) {
    // kReplace fails the next replace with the case's error. kReplaceAndMove also fails the move
    // after it with access denied. kHeld keeps the target open instead.
    enum Fault { kNone, kReplace, kReplaceAndMove, kHeld };
    // `replaced` is what ReplaceTarget must return. `error` is the system error the armed replace
    // reports.
    const struct {
        const char* what;
        Fault fault;
        DWORD error;
        bool replaced;
        std::string message;  // after "cannot write Weapons.dat: "
        std::string folder;   // sorted by name
    } cases[] = {
        {"replaced", kNone, 0, true, "", "Weapons.dat=new "},
        {"1176, the move after it done", kReplace, ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, "", "Weapons.dat=new "},
        {"1176, the move after it failed", kReplaceAndMove, ERROR_UNABLE_TO_MOVE_REPLACEMENT, false,
         "system error 5; the new contents are in TEMP", "Weapons.dat.1234.tmp=new "},
        {"1177, the old file moved aside, the move failed", kReplaceAndMove, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false,
         "system error 5; the new contents are in TEMP", "Weapons.dat.1234.tmp=new ~RF=old "},
        {"1175, nothing touched", kReplace, ERROR_UNABLE_TO_REMOVE_REPLACED, false, "system error 1175",
         "Weapons.dat=old "},
        {"access denied", kReplace, ERROR_ACCESS_DENIED, false, "system error 5", "Weapons.dat=old "},
        {"held open by another program", kHeld, 0, false, "system error 32", "Weapons.dat=old "},
    };
    // All cases run inside one test, so SetUp and TearDown are called by hand to rebuild the
    // folder for each row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.fault == kReplace || c.fault == kReplaceAndMove) headless::FailNextReplace(c.error);
        if (c.fault == kReplaceAndMove) headless::FailNextMove(ERROR_ACCESS_DENIED);
        if (c.fault == kHeld) headless::HoldOpen(target.string());
        std::string error;
        EXPECT_EQ(c.replaced, ReplaceTarget(temp.string(), target.string(), "Weapons.dat", error));
        std::string message = c.message;
        // The temp's full path depends on the scratch folder, so "TEMP" (4 characters) stands for
        // it in the table and is swapped in here.
        if (message.find("TEMP") != std::string::npos) message.replace(message.find("TEMP"), 4, temp.string());
        // On success the error must stay empty. On failure it carries the fixed prefix and the
        // case's reason.
        EXPECT_EQ(c.replaced ? "" : "cannot write Weapons.dat: " + message, error);
        EXPECT_EQ(c.folder, Folder());
        TearDown();
    }
}

// A new target is moved into place; the replace is used only where a file
// is, and it keeps the target's attributes, which a move would not.
TEST_F(WindowsReplace, ReplaceForAFileMoveForANewName) {
    // With no target, the path is a new name and must be filled by a move.
    fs::remove(target);
    std::string error;
    EXPECT_TRUE(ReplaceTarget(temp.string(), target.string(), "Weapons.dat", error)) << error;
    EXPECT_EQ("new", Text(target));

    Write(temp, "newer");
    // Clears the calls recorded by the first round, so the checks below see only this replace.
    headless::Reset();
    EXPECT_TRUE(ReplaceTarget(temp.string(), target.string(), "Weapons.dat", error)) << error;
    EXPECT_EQ("newer", Text(target));
    const auto& calls = headless::Calls();
    // With a file in place, the system's replace is used and no move is made.
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "ReplaceFileW"));
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "MoveFileExW"));
}

// The file a link points to, by its full path, without the "\\?\" the
// system puts before it, however long.
TEST_F(WindowsReplace, FinalPathFollowsTheLinkAndDropsTheLongPrefix) {
    // Joins 50-character folders until the path passes 400 characters, beyond MAX_PATH's 260, so
    // the final path must come back long.
    fs::path deep = dir;
    while (deep.string().size() < 400) deep /= std::string(50, 'd');
    fs::create_directories(deep);
    Write(deep / "game.dat", "old");
    fs::create_symlink(deep / "game.dat", dir / "link.dat");
    // Both the link and the file itself must give the same canonical path of the real file.
    for (const fs::path& named : {dir / "link.dat", deep / "game.dat"}) {
        // Access 0 opens the file only to query it. The share flags keep the open from conflicting
        // with other handles.
        HANDLE file = CreateFileW(WidePath(named.string()).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        std::string path;
        EXPECT_TRUE(FinalPathOf(file, path));
        CloseHandle(file);
        EXPECT_EQ(fs::canonical(deep / "game.dat").string(), path);
    }
}

// UTF-8 to wide and back must give the same bytes for ASCII and non-ASCII names alike.
TEST(WindowsPaths, Utf8AndWideBothWays) {
    for (const std::string& path : {std::string("Weapons.dat"), std::string("Оружие.dat"), std::string("Łukasz/x.dat"),
                                    std::string("\xF0\x9F\x94\xA5 fire.dat")}) {
        EXPECT_EQ(path, Utf8Path(WidePath(path))) << path;
    }
    // Checks the wide side by its exact code units, which a round trip alone would not catch.
    EXPECT_EQ(std::wstring(L"\u041E\u0440"), WidePath("\xD0\x9E\xD1\x80"));
}

}  // namespace
