/*
 * Test helpers around the_table and raw Weapons.dat images: EncodeTable turns the table into
 * bytes, SameImage compares two images byte by byte and names each differing offset through
 * FieldAt's walk of the record layout, and the file helpers move images to and from a per-test
 * scratch folder.
 */
#include "table_fixture.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Value-initialized, so every field is zero before a test builds on it.
void ClearTable() { the_table = {}; }

Image BlankImage() {
    Image image(kImageSize, 0);
    image[kHeaderTagAt] = kHeaderTag;
    image[kHeaderCountAt] = kWeaponCount;
    return image;
}

std::string FieldAt(std::size_t at) {
    std::ostringstream name;
    if (at < kHeaderSize) {
        name << "header byte " << at;
        return name.str();
    }
    if (at >= kImageSize) {
        name << "byte " << at << " past the image";
        return name.str();
    }
    // Past the kHeaderSize header bytes, division gives the record and the remainder the offset
    // within it: byte kHeaderSize + 2 * kRecordSize + 1 is record 2, offset 1.
    std::size_t record = (at - kHeaderSize) / kRecordSize;
    std::size_t offset = (at - kHeaderSize) % kRecordSize;
    name << "record " << record << ' ';
    // The branches follow the record's order: id, then name, then stats, then value bytes.
    if (offset < kNameAt)
        name << "id byte " << offset - kIdAt;
    else if (offset < kStatAt)
        name << "name byte " << offset - kNameAt;
    else if (offset < kBytesAt)
        name << "stat " << (offset - kStatAt) / kStatSize << " byte " << (offset - kStatAt) % kStatSize;
    else
        name << "value byte " << offset - kBytesAt;
    return name.str();
}

::testing::AssertionResult SameImage(const Image& expected, const Image& actual) {
    std::ostringstream diff;
    int differences = 0;
    std::size_t longer = std::max(expected.size(), actual.size());
    for (std::size_t at = 0; at < longer; ++at) {
        // -1 marks a byte past the end of one image, so a length mismatch counts as differences
        // instead of reading out of range.
        int want = at < expected.size() ? expected[at] : -1;
        int got = at < actual.size() ? actual[at] : -1;
        if (want == got) continue;
        // Every difference is counted but only the first ten are described, keeping the message
        // short.
        if (++differences <= 10) diff << "\n  " << FieldAt(at) << ": expected " << want << ", got " << got;
    }
    if (differences == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << " bytes differ (-1 = missing):" << diff.str();
}

Image EncodeTable() {
    // Prefilled with 0xAA, not zero, so a byte EncodeWeapons leaves unwritten shows as 170 against
    // an expected image.
    Image image(kImageSize, 0xAA);
    EncodeWeapons(the_table, image.data());
    return image;
}

Image ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Image(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const Image& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path ScratchDir() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("dateditor-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    // Empties what an earlier run with the same pid and test left behind before the folder is made
    // again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
