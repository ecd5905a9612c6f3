#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "file_open_save.h"
#include "headless.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

// A table with something in every row, so "unchanged" means something.
void FillTable(int seed) {
    for (int i = 0; i < kWeaponCount; ++i) {
        val_id[i] = seed + i;
        std::snprintf(val_name[i], kNameSize, "W%d-%d", seed, i);
        for (int k = 0; k < kStatCount; ++k) the_table.stats[k][i] = seed * 100 + k;
        for (int j = 0; j < kByteCount; ++j) WeaponByte(the_table, i, j) = (seed + j) & 0xFF;
    }
}

class FileOpenSave : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ClearTable();
        window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        dir = ScratchDir();
    }
    void TearDown() override { fs::remove_all(dir); }

    int Open(const fs::path& path) {
        headless::QueueDialogAnswer(path.string());
        return DoFileOpenSave(window, kModeOpen);
    }
    int Save(const fs::path& path) {
        headless::QueueDialogAnswer(path.string());
        return DoFileOpenSave(window, kModeSave);
    }

    // Exactly one error box, owned by the window, with this text.
    void ExpectOneError(const char* text) {
        ASSERT_EQ(headless::Boxes().size(), 1u);
        const headless::Box& box = headless::Boxes()[0];
        EXPECT_EQ(box.owner, window);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.style, 0x30u);
    }

    HWND window = nullptr;
    fs::path dir;
};

const char kFilter[] = "Weapons.dat\0Weapons.dat\0All Files (*.*)\0*.*\0";  // and the literal's NUL

TEST_F(FileOpenSave, DialogRequestsAreExactlyAsDocumented) {
    headless::QueueDialogAnswer(std::string(200, 'x'));  // a long answer, to show the buffer is reset
    DoFileOpenSave(window, kModeOpen);
    DoFileOpenSave(window, kModeOpen);  // nothing queued: cancelled
    DoFileOpenSave(window, kModeSave);
    DoFileOpenSave(window, 7);  // any non-zero mode saves

    const auto& requests = headless::DialogRequests();
    ASSERT_EQ(requests.size(), 4u);
    const bool saves[] = {false, false, true, true};
    for (std::size_t n = 0; n < requests.size(); ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        const headless::DialogRequest& r = requests[n];
        const OPENFILENAMEW& f = r.fields;
        EXPECT_EQ(r.save, saves[n]);
        EXPECT_EQ(f.lStructSize, 76u);
        EXPECT_EQ(f.hwndOwner, window);
        EXPECT_EQ(f.hInstance, nullptr);
        EXPECT_EQ(r.filter, std::string(kFilter, sizeof kFilter));
        EXPECT_EQ(f.lpstrCustomFilter, nullptr);
        EXPECT_EQ(f.nMaxCustFilter, 0u);
        EXPECT_EQ(f.nFilterIndex, 0u);
        EXPECT_NE(f.lpstrFile, nullptr);
        EXPECT_EQ(r.file, "Weapons.dat");
        EXPECT_EQ(f.nMaxFile, 32768u);  // the longest name Windows has, and its NUL
        EXPECT_EQ(f.lpstrFileTitle, nullptr);
        EXPECT_EQ(f.nMaxFileTitle, 0u);
        EXPECT_EQ(f.lpstrInitialDir, nullptr);
        EXPECT_EQ(f.lpstrTitle, nullptr);
        EXPECT_EQ(f.Flags, saves[n] ? 0x80806u : 0x81004u);
        EXPECT_EQ(f.nFileOffset, 0);
        EXPECT_EQ(f.nFileExtension, 0);
        EXPECT_EQ(r.default_ext, "dat");
        EXPECT_EQ(f.lCustData, 0);
        EXPECT_EQ(f.lpfnHook, nullptr);
        EXPECT_EQ(f.lpTemplateName, nullptr);
        EXPECT_EQ(f.pvReserved, nullptr);
        EXPECT_EQ(f.dwReserved, 0u);
        EXPECT_EQ(f.FlagsEx, 0u);
    }
}

TEST_F(FileOpenSave, CancelledDialogsGoOnSilently) {
    FillTable(3);
    Image before = EncodeTable();
    for (int mode : {kModeOpen, kModeSave}) {
        headless::QueueDialogAnswer(std::nullopt);
        EXPECT_EQ(DoFileOpenSave(window, mode), kNoFileChosen) << "mode " << mode;
    }
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(SameImage(before, EncodeTable()));
}

// A dialog that fails, here for a name longer than its buffer holds, is
// no Cancel: each says so, and the table and the files are as they were.
TEST_F(FileOpenSave, FailedDialogsSaySoAndChangeNothing) {
    FillTable(3);
    const Image before = EncodeTable();
    const struct {
        int mode;
        const char* text;
    } cases[] = {{kModeOpen, "Load of file failed."}, {kModeSave, "Save file failed."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        headless::Reset();
        window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        headless::QueueDialogAnswer((dir / std::string(32768, 'n')).string());
        EXPECT_EQ(DoFileOpenSave(window, c.mode), kFileFailed);
        ExpectOneError(c.text);
        EXPECT_TRUE(SameImage(before, EncodeTable()));
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

// A name past the old 260 characters comes back from the dialogs whole.
TEST_F(FileOpenSave, OpenAndSaveTakeANameLongerThan260Characters) {
    fs::path far = dir;
    for (int level = 0; level < 3; ++level) far /= std::string(120, static_cast<char>('a' + level));
    fs::create_directories(far);
    ASSERT_GT(far.string().size(), 360u);
    FillTable(7);
    const Image saved = EncodeTable();
    ASSERT_EQ(Save(far / "Weapons.dat"), kFileDone);
    EXPECT_TRUE(SameImage(saved, ReadBytes(far / "Weapons.dat")));
    ClearTable();
    ASSERT_EQ(Open(far / "Weapons.dat"), kFileDone);
    EXPECT_TRUE(SameImage(saved, EncodeTable()));
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(FileOpenSave, SaveThenOpenRoundTripsTheTable) {
    FillTable(5);
    Image saved = EncodeTable();
    fs::path target = dir / "Weapons.dat";
    ASSERT_EQ(Save(target), 1);
    EXPECT_TRUE(SameImage(saved, ReadBytes(target)));

    ClearTable();
    ASSERT_EQ(Open(target), 1);
    EXPECT_TRUE(SameImage(saved, EncodeTable()));
    EXPECT_TRUE(headless::Boxes().empty());
}

struct LoadFailure {
    const char* name;
    Image contents;  // empty: don't create the file
    bool make_directory;
    const char* text;
};

TEST_F(FileOpenSave, FailedLoadsReportOnceAndLeaveTheTableAlone) {
    Image short_file = BlankImage();
    short_file.resize(1329);
    Image bad_count = BlankImage();
    bad_count[2] = 25;
    Image bad_tag = BlankImage();
    bad_tag[0] = 5;
    const LoadFailure cases[] = {
        {"missing", {}, false, "Load of file failed."},     {"directory", {}, true, "Load of file failed."},
        {"empty", Image{}, false, "Invalid file!"},         {"three bytes", Image{4, 0, 26}, false, "Invalid file!"},
        {"1329 bytes", short_file, false, "Invalid file!"}, {"count 25", bad_count, false, "Invalid file!"},
        {"tag 5", bad_tag, false, "Invalid file!"},
    };
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        FillTable(9);
        Image before = EncodeTable();
        fs::path path = dir / c.name;
        if (c.make_directory)
            fs::create_directories(path);
        else if (std::strcmp(c.name, "missing") != 0)
            WriteBytes(path, c.contents);

        EXPECT_EQ(Open(path), 0);
        ExpectOneError(c.text);
        EXPECT_TRUE(SameImage(before, EncodeTable()));
    }
}

// What was read counts, not what the file's length said: a whole image that
// shrinks as it is read (a save in progress elsewhere) is no image, and a
// read that fails loads nothing.
TEST_F(FileOpenSave, AFileThatShrinksOrFailsAsItIsReadIsNotLoaded) {
    const struct {
        const char* name;
        void (*arm)();
        const char* text;
    } cases[] = {
        {"shrinks to 1000 bytes", [] { headless::ShrinkWhileRead(1000); }, "Invalid file!"},
        {"shrinks to nothing", [] { headless::ShrinkWhileRead(0); }, "Invalid file!"},
        {"read fails", [] { headless::FailCall("ReadFile", 1); }, "Load of file failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        WriteBytes(dir / "Weapons.dat", BlankImage());
        FillTable(9);
        const Image before = EncodeTable();
        c.arm();
        EXPECT_EQ(Open(dir / "Weapons.dat"), kFileFailed);
        ExpectOneError(c.text);
        EXPECT_TRUE(SameImage(before, EncodeTable()));
    }
}

TEST_F(FileOpenSave, LongFileLoadsItsFirst1330BytesAndSavesExactly1330) {
    Image image = BlankImage();
    image[4] = 0x7B;  // row 0's ID
    Image long_file = image;
    long_file.resize(5000, 0xEE);
    WriteBytes(dir / "long.dat", long_file);

    ASSERT_EQ(Open(dir / "long.dat"), 1);
    EXPECT_EQ(val_id[0], 0x7B);
    ASSERT_EQ(Save(dir / "out.dat"), 1);
    EXPECT_TRUE(SameImage(image, ReadBytes(dir / "out.dat")));
}

TEST_F(FileOpenSave, SaveIntoAMissingFolderFails) {
    FillTable(1);
    EXPECT_EQ(Save(dir / "no-such-folder" / "Weapons.dat"), 0);
    ExpectOneError("Save file failed.");
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

// Each fault strikes after the new file beside the target was made: the
// target keeps its bytes and mode, or stays missing, and nothing else is
// left in its folder. The box's second line says why, as Windows words it.
TEST_F(FileOpenSave, SaveThatFailsPartWayLeavesTheTargetAsItWas) {
    const std::string full = "Save file failed.\nThe disk is full.";
    const std::string in_use = "Save file failed.\nAnother program is using the file. Close it and save again.";
    const std::string closed = "Save file failed.\nThe folder can't be written to.";
    const struct {
        const char* name;
        void (*arm)(const fs::path& target);
        bool target_exists;
        const std::string& text;
    } cases[] = {
        {"failed write", [](const fs::path&) { headless::FailCall("WriteFile", 1); }, true, full},
        {"failed flush", [](const fs::path&) { headless::FailCall("FlushFileBuffers", 1); }, true, full},
        {"failed close", [](const fs::path&) { headless::FailCall("CloseHandle", 1); }, true, full},
        {"failed write of a new file", [](const fs::path&) { headless::FailCall("WriteFile", 1); }, false, full},
        {"failed move", [](const fs::path&) { headless::FailNextMove(ERROR_ACCESS_DENIED); }, true, closed},
        {"target held open by another program", [](const fs::path& t) { headless::HoldOpen(t.string()); }, true,
         in_use},
        // Windows may refuse the replace of a file in use as access denied.
        {"held target, access denied",
         [](const fs::path& t) {
             headless::HoldOpen(t.string());
             headless::FailNextMove(ERROR_ACCESS_DENIED);
         },
         true, in_use},
        {"failed move to a new name", [](const fs::path&) { headless::FailNextMove(ERROR_ACCESS_DENIED); }, false,
         closed},
    };
    const Image old_bytes(1400, 0x5A);
    const fs::path target = dir / "Weapons.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        fs::remove(target);
        if (c.target_exists) {
            WriteBytes(target, old_bytes);
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        }
        FillTable(4);
        c.arm(target);
        EXPECT_EQ(Save(target), kFileFailed);
        ExpectOneError(c.text.c_str());
        ASSERT_EQ(fs::exists(target), c.target_exists);
        if (c.target_exists) {
            EXPECT_TRUE(SameImage(old_bytes, ReadBytes(target)));
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), c.target_exists ? 1 : 0);
    }
}

// A read-only target (no owner write bit, refused even to root, as Windows
// refuses it), a folder that takes no new file, and a "folder" that is a
// file, which the system gives no reason a person could act on for.
TEST_F(FileOpenSave, SaveOverAReadOnlyFileOrIntoAClosedFolderFails) {
    const fs::path target = dir / "Weapons.dat";
    const Image old_bytes(1330, 0x33);
    WriteBytes(target, old_bytes);
    fs::permissions(target, fs::perms(0444));
    FillTable(6);
    EXPECT_EQ(Save(target), kFileFailed);
    ExpectOneError("Save file failed.\nThe file is read-only.");
    EXPECT_TRUE(SameImage(old_bytes, ReadBytes(target)));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);

    headless::Reset();
    window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    fs::create_directory(dir / "closed");
    fs::permissions(dir / "closed", fs::perms(0555));
    EXPECT_EQ(Save(dir / "closed" / "Weapons.dat"), kFileFailed);
    ExpectOneError("Save file failed.\nThe folder can't be written to.");
    EXPECT_TRUE(fs::is_empty(dir / "closed"));
    fs::remove(dir / "closed");

    headless::Reset();
    window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Save(target / "Weapons.dat"), kFileFailed);
    ExpectOneError("Save file failed.");
    EXPECT_TRUE(SameImage(old_bytes, ReadBytes(target)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

// The new file takes the old one's place, its attributes and its creation
// time, and the folder holds nothing else afterwards.
TEST_F(FileOpenSave, SaveOverAnExistingFileReplacesItWholeKeepingItsAttributes) {
    Image old_bytes(4000, 0x55);
    const fs::path target = dir / "Weapons.dat";
    WriteBytes(target, old_bytes);
    const std::wstring wide = target.wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    const FILETIME created = {0x0BADF00D, 0x01D20000};
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(file, &created, nullptr, nullptr));
    CloseHandle(file);
    FillTable(2);
    Image expected = EncodeTable();
    ASSERT_EQ(Save(target), kFileDone);
    EXPECT_TRUE(SameImage(expected, ReadBytes(target)));
    file = CreateFileW(wide.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    CloseHandle(file);
    EXPECT_EQ(info.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(info.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
    EXPECT_TRUE(headless::Boxes().empty());
}

// Through a symbolic link in another folder, the file it points to is
// replaced, its new bytes written beside it; the link stays a link.
TEST_F(FileOpenSave, SaveOverALinkReplacesTheFileItPointsTo) {
    WriteBytes(dir / "Weapons.dat", Image(4000, 0x55));
    fs::create_directory(dir / "links");
    fs::create_symlink("../Weapons.dat", dir / "links" / "Weapons.dat");
    FillTable(2);
    Image expected = EncodeTable();
    ASSERT_EQ(Save(dir / "links" / "Weapons.dat"), kFileDone);
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "Weapons.dat"));
    EXPECT_TRUE(SameImage(expected, ReadBytes(dir / "Weapons.dat")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "links"), {}), 1);
    EXPECT_TRUE(headless::Boxes().empty());
}

// A name outside the ANSI code page reaches the very file chosen, not the
// look-alike that the code page's best fit would name.
TEST_F(FileOpenSave, OpenAndSaveReachTheChosenFileWhateverItsName) {
    const fs::path chosen = dir / "\xC5\x81ukasz" / "Weapons.dat";  // "Łukasz"
    const fs::path look_alike = dir / "Lukasz" / "Weapons.dat";
    fs::create_directories(chosen.parent_path());
    fs::create_directories(look_alike.parent_path());
    FillTable(3);
    const Image chosen_bytes = EncodeTable();
    WriteBytes(chosen, chosen_bytes);
    FillTable(6);
    const Image look_alike_bytes = EncodeTable();
    WriteBytes(look_alike, look_alike_bytes);

    ClearTable();
    ASSERT_EQ(Open(chosen), kFileDone);
    EXPECT_TRUE(SameImage(chosen_bytes, EncodeTable()));
    val_id[0] = 99;
    const Image edited = EncodeTable();
    ASSERT_EQ(Save(chosen), kFileDone);
    EXPECT_TRUE(SameImage(edited, ReadBytes(chosen)));
    EXPECT_TRUE(SameImage(look_alike_bytes, ReadBytes(look_alike)));
    EXPECT_EQ(std::distance(fs::directory_iterator(chosen.parent_path()), {}), 1);
    EXPECT_TRUE(headless::Boxes().empty());
}

// Through a link to a file whose full name is longer than MAX_PATH, that
// file is replaced, as through any link: the long form of its name is kept
// for every call. The link stays a link and nothing else is made.
TEST_F(FileOpenSave, SaveThroughALinkToANameLongerThanMaxPathReplacesThatFile) {
    fs::path far = dir;
    for (int level = 0; level < 3; ++level) far /= std::string(100, static_cast<char>('a' + level));
    fs::create_directories(far);
    WriteBytes(far / "Weapons.dat", Image(1330, 0x44));
    fs::create_symlink(far / "Weapons.dat", dir / "Weapons.dat");
    FillTable(2);
    const Image expected = EncodeTable();
    ASSERT_EQ(Save(dir / "Weapons.dat"), kFileDone);
    EXPECT_TRUE(fs::is_symlink(dir / "Weapons.dat"));
    EXPECT_TRUE(SameImage(expected, ReadBytes(far / "Weapons.dat")));
    std::size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) files += !e.is_directory();
    EXPECT_EQ(files, 2u);
}

// The new file is on the disk and closed before it takes the target's name
// in one move.
TEST_F(FileOpenSave, SaveFlushesTheNewFileBeforeItReplacesTheTarget) {
    WriteBytes(dir / "Weapons.dat", Image(1330, 0x11));
    FillTable(5);
    ASSERT_EQ(Save(dir / "Weapons.dat"), kFileDone);
    const std::vector<std::string>& calls = headless::Calls();
    const auto flush = std::find(calls.begin(), calls.end(), "FlushFileBuffers");
    const auto replace = std::find(calls.begin(), calls.end(), "MoveFileExW");
    ASSERT_NE(flush, calls.end());
    ASSERT_NE(replace, calls.end());
    EXPECT_LT(flush - calls.begin(), replace - calls.begin());
    EXPECT_EQ(std::find(flush, replace, "CloseHandle") == replace, false) << "the new file is closed before";
}

}  // namespace
