#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "file_open_save.h"
#include "headless.h"
#include "replace_faults.h"
#include "stdio_faults.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

// A table with something in every row, so "unchanged" means something.
void FillTable(int seed) {
    for (int i = 0; i < kWeaponCount; ++i) {
        val_id[i] = seed + i;
        std::snprintf(val_name[i], kNameSize, "W%d-%d", seed, i);
        for (int k = 0; k < kStatCount; ++k) stat_columns[k][i] = seed * 100 + k;
        for (int j = 0; j < kByteCount; ++j) WeaponByte(i, j) = (seed + j) & 0xFF;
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
    void TearDown() override {
        stdio_faults::Reset();
        replace_faults::Reset();
        fs::remove_all(dir);
    }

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
        const OPENFILENAMEA& f = r.fields;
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
        EXPECT_EQ(f.nMaxFile, 260u);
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
// left in its folder.
TEST_F(FileOpenSave, SaveThatFailsPartWayLeavesTheTargetAsItWas) {
    const struct {
        const char* name;
        void (*arm)();
        bool target_exists;
    } cases[] = {
        {"short write", stdio_faults::ShortenNextWrite, true},
        {"failed flush", stdio_faults::FailNextFlush, true},
        {"failed close", stdio_faults::FailNextClose, true},
        {"failed replace", replace_faults::FailNextReplace, true},
        {"failed move to a new name", replace_faults::FailNextReplace, false},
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
        c.arm();
        EXPECT_EQ(Save(target), kFileFailed);
        ExpectOneError("Save file failed.");
        stdio_faults::Reset();
        replace_faults::Reset();
        ASSERT_EQ(fs::exists(target), c.target_exists);
        if (c.target_exists) {
            EXPECT_TRUE(SameImage(old_bytes, ReadBytes(target)));
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), c.target_exists ? 1 : 0);
    }
}

// A read-only target (no owner write bit, refused even to root, as Windows
// refuses it) and a folder no one may write in (sysfs).
TEST_F(FileOpenSave, SaveOverAReadOnlyFileOrIntoAClosedFolderFails) {
    const fs::path target = dir / "Weapons.dat";
    const Image old_bytes(1330, 0x33);
    WriteBytes(target, old_bytes);
    fs::permissions(target, fs::perms(0444));
    FillTable(6);
    EXPECT_EQ(Save(target), kFileFailed);
    ExpectOneError("Save file failed.");
    EXPECT_TRUE(SameImage(old_bytes, ReadBytes(target)));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);

    if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no sysfs here";
    headless::Reset();
    window = CreateWindowExA(0, "edit", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Save("/sys/kernel/Weapons.dat"), kFileFailed);
    ExpectOneError("Save file failed.");
    EXPECT_FALSE(fs::exists("/sys/kernel/Weapons.dat"));
}

// The new file takes the old one's place and its mode, and the folder
// holds nothing else afterwards.
TEST_F(FileOpenSave, SaveOverAnExistingFileReplacesItWholeKeepingItsMode) {
    Image old_bytes(4000, 0x55);
    WriteBytes(dir / "Weapons.dat", old_bytes);
    fs::permissions(dir / "Weapons.dat", fs::perms(0604));
    FillTable(2);
    Image expected = EncodeTable();
    ASSERT_EQ(Save(dir / "Weapons.dat"), kFileDone);
    EXPECT_TRUE(SameImage(expected, ReadBytes(dir / "Weapons.dat")));
    EXPECT_EQ(fs::status(dir / "Weapons.dat").permissions(), fs::perms(0604));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
    EXPECT_TRUE(headless::Boxes().empty());
}

// Through a symbolic link in another folder, the file it points to is
// replaced, its new bytes written beside it; the link stays a link.
TEST_F(FileOpenSave, SaveOverALinkReplacesTheFileItPointsTo) {
    WriteBytes(dir / "Weapons.dat", Image(4000, 0x55));
    fs::permissions(dir / "Weapons.dat", fs::perms(0604));
    fs::create_directory(dir / "links");
    fs::create_symlink("../Weapons.dat", dir / "links" / "Weapons.dat");
    FillTable(2);
    Image expected = EncodeTable();
    ASSERT_EQ(Save(dir / "links" / "Weapons.dat"), kFileDone);
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "Weapons.dat"));
    EXPECT_TRUE(SameImage(expected, ReadBytes(dir / "Weapons.dat")));
    EXPECT_EQ(fs::status(dir / "Weapons.dat").permissions(), fs::perms(0604));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "links"), {}), 1);
    EXPECT_TRUE(headless::Boxes().empty());
}

}  // namespace
