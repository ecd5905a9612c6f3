/*
 * Tests the codec between the weapons table and its fixed-size file image: 26 records under a
 * header, each with a 4-byte ID, a 16-byte name, eight 2-byte stats and 15 single bytes. Each test
 * fills either the shared table columns (val_id, val_name, the stats, val_val) or a raw Image. It
 * then runs IsValidWeaponsImage, DecodeWeapons or EncodeTable and compares bytes or values. SetUp
 * calls ClearTable before every test, and the first test shows an encode right after that holds
 * only the header and zeros. The round-trip tests compare against Canonical, which rebuilds the
 * bytes that an encode does not keep.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "documented_layout.h"
#include "table_fixture.h"

namespace {

// The stat columns in the order the record stores them.
int* const stats[8] = {val_range, val_unkn0, val_ammo, val_damage, val_unkn1, val_unkn2, val_overheat, val_recover};

class WeaponsDat : public ::testing::Test {
protected:
    void SetUp() override { ClearTable(); }
};

TEST_F(WeaponsDat, NeverLoadedTableEncodesToHeaderAndZeros) {
    // With the table cleared, the encoder still writes the tag and weapon count, spelled here as
    // the literal bytes 0x04 and 0x1A, and zero everywhere else.
    Image expected(dat::kImageSize, 0);
    expected[dat::kTagAt] = 0x04;
    expected[dat::kCountAt] = 0x1A;
    EXPECT_TRUE(SameImage(expected, EncodeTable()));
}

// Every field of every record gets a value of its own, so a field written to
// the wrong offset or the wrong row is caught in both directions.
TEST_F(WeaponsDat, GoldenImageDecodesAndEncodesFieldForField) {
    Image golden(dat::kImageSize, 0);
    golden[dat::kTagAt] = dat::kTag;
    golden[dat::kCountAt] = dat::kWeapons;
    for (int i = 0; i < 26; ++i) {
        unsigned char* r = &golden[dat::Record(i)];
        r[0] = static_cast<unsigned char>(i + 1);
        // Name byte b is 'A' + (i+b)%26, so row 0 starts with A and row 25 with Z. Only 15 of the
        // 16 name bytes are set, which leaves the last one zero, as the decode check on byte 15
        // expects.
        for (int b = 0; b < 15; ++b) r[dat::kNameAt + b] = static_cast<unsigned char>('A' + (i + b) % 26);
        for (int k = 0; k < 8; ++k) {
            // Stat k of row i is stored as the bytes k, i, so it must decode to k + 256*i: row 3,
            // stat 2 is 02 03, or 770.
            r[dat::kStatAt + 2 * k] = static_cast<unsigned char>(k);
            r[dat::kStatAt + 2 * k + 1] = static_cast<unsigned char>(i);
        }
        // Values run from 175 (row 25, byte 0) to 214 (row 0, byte 14), so each fits a byte and no
        // two rows match at the same position.
        for (int j = 0; j < 15; ++j) r[dat::kBytesAt + j] = static_cast<unsigned char>(200 + j - i);
    }

    ASSERT_TRUE(IsValidWeaponsImage(golden.data(), golden.size()));
    DecodeWeapons(golden.data(), the_table);
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(val_id[i], i + 1);
        EXPECT_EQ(val_name[i][0], 'A' + i % 26);
        EXPECT_EQ(val_name[i][15], 0);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(stats[k][i], k + 256 * i) << "stat " << k;
        // val_val is one flat column with 15 entries per row, so byte j of row i sits at 15*i+j.
        for (int j = 0; j < 15; ++j) EXPECT_EQ(val_val[15 * i + j], 200 + j - i) << "byte " << j;
    }
    EXPECT_TRUE(SameImage(golden, EncodeTable()));
}

struct IdCase {
    int value;
    unsigned char bytes[4];
};

// The ID's low byte is written as is, and the three bytes above it are FF if the whole value is
// negative, else 00. -200 is ...FF38 and gives 38 FF FF FF, while INT32_MAX keeps FF but, being
// positive, gets 00 00 00.
TEST_F(WeaponsDat, IdKeepsItsLowByteAndFollowsTheWholeValuesSign) {
    const IdCase cases[] = {
        {0, {0x00, 0x00, 0x00, 0x00}},         {-1, {0xFF, 0xFF, 0xFF, 0xFF}},   {127, {0x7F, 0x00, 0x00, 0x00}},
        {-200, {0x38, 0xFF, 0xFF, 0xFF}},      {200, {0xC8, 0x00, 0x00, 0x00}},  {300, {0x2C, 0x00, 0x00, 0x00}},
        {-300, {0xD4, 0xFF, 0xFF, 0xFF}},      {-128, {0x80, 0xFF, 0xFF, 0xFF}}, {INT32_MIN, {0x00, 0xFF, 0xFF, 0xFF}},
        {INT32_MAX, {0xFF, 0x00, 0x00, 0x00}},
    };
    for (const IdCase& c : cases) {
        val_id[25] = c.value;
        Image image = EncodeTable();
        EXPECT_EQ(0, std::memcmp(&image[dat::Record(25)], c.bytes, 4)) << "id " << c.value;
    }
}

struct DecodeIdCase {
    unsigned char bytes[4];
    int value;
};

// Only the first byte is read, as a signed char: C8 gives -56, and 7F FF FF FF gives 127 whatever
// the high bytes hold.
TEST_F(WeaponsDat, IdDecodesFromItsLowByteAsSigned) {
    const DecodeIdCase cases[] = {
        {{0xC8, 0x00, 0x00, 0x00}, -56},
        {{0x7F, 0xFF, 0xFF, 0xFF}, 127},
        {{0x80, 0x00, 0x00, 0x00}, -128},
        {{0x05, 0x12, 0x34, 0x56}, 5},  // last: written back below
    };
    for (const DecodeIdCase& c : cases) {
        // Each pass starts from BlankImage, so only record 7's ID bytes change between cases.
        Image image = BlankImage();
        std::memcpy(&image[dat::Record(7)], c.bytes, 4);
        DecodeWeapons(image.data(), the_table);
        EXPECT_EQ(val_id[7], c.value);
    }
    // Written back, the high bytes follow the sign again: 05 12 34 56 becomes 05 00 00 00.
    const unsigned char rewritten[4] = {0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(&EncodeTable()[dat::Record(7)], rewritten, 4));
}

struct StatCase {
    int value;
    unsigned char lo, hi;
};

// Each stat is written as value % 256 then value / 256, both truncating toward zero and cut to a
// byte. 258 gives 02 01, and -1 gives FF 00 since -1/256 is 0. INT32_MIN gives 00 00, since its
// quotient -8388608 ends in a zero byte.
TEST_F(WeaponsDat, StatsUseTruncatingDivAndModBy256) {
    const StatCase cases[] = {
        {0, 0x00, 0x00},     {1, 0x01, 0x00},         {258, 0x02, 0x01},       {65535, 0xFF, 0xFF}, {65536, 0x00, 0x00},
        {65537, 0x01, 0x00}, {-1, 0xFF, 0x00},        {-5, 0xFB, 0x00},        {-255, 0x01, 0x00},  {-256, 0x00, 0xFF},
        {-257, 0xFF, 0xFF},  {INT32_MIN, 0x00, 0x00}, {INT32_MAX, 0xFF, 0xFF},
    };
    for (const StatCase& c : cases) {
        for (int k = 0; k < 8; ++k) {
            // Cleared on every pass so only stat k holds the value and earlier passes leave
            // nothing behind.
            ClearTable();
            stats[k][3] = c.value;
            Image image = EncodeTable();
            std::size_t at = dat::Record(3) + dat::kStatAt + 2 * k;
            EXPECT_EQ(image[at], c.lo) << "stat " << k << " value " << c.value;
            EXPECT_EQ(image[at + 1], c.hi) << "stat " << k << " value " << c.value;
        }
    }
}

TEST_F(WeaponsDat, StatsDecodeUnsigned) {
    Image image = BlankImage();
    // Decoding reads lo + 256*hi unsigned, so the FB 00 that -5 encodes to comes back as 251.
    image[dat::Record(0) + dat::kStatAt] = 0xFB;      // FB 00, as -5 is written
    image[dat::Record(0) + dat::kStatAt + 2] = 0xFF;  // FF FF
    image[dat::Record(0) + dat::kStatAt + 3] = 0xFF;
    DecodeWeapons(image.data(), the_table);
    EXPECT_EQ(val_range[0], 251);
    EXPECT_EQ(val_unkn0[0], 65535);
}

TEST_F(WeaponsDat, ByteValuesKeepTheirLowByteAndDecodeUnsigned) {
    // Each pair is a stored value and its expected byte. Decoding returns that byte itself, so 300
    // reads back as 0x2C and -1 as 255.
    const int values[][2] = {{300, 0x2C}, {-1, 0xFF}, {255, 0xFF}, {256, 0x00}, {-256, 0x00}};
    for (const auto& v : values) {
        val_val[15 * 25 + 14] = v[0];
        Image image = EncodeTable();
        EXPECT_EQ(image[dat::Record(25) + dat::kBytesAt + 14], v[1]) << "value " << v[0];
        DecodeWeapons(image.data(), the_table);
        EXPECT_EQ(val_val[15 * 25 + 14], v[1]) << "value " << v[0];
    }
}

TEST_F(WeaponsDat, NamesAreCopiedWholeWithTheBytesAfterTheirNul) {
    const unsigned char with_tail[16] = {'A', 'x', 'e', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const unsigned char full[16] = {'P', 'l', 'a', 's', 'm', 'a', ' ', 'R', 'i', 'f', 'l', 'e', ' ', 'M', 'k', '2'};
    Image image = BlankImage();
    std::memcpy(&image[dat::Record(1) + dat::kNameAt], with_tail, 16);
    std::memcpy(&image[dat::Record(2) + dat::kNameAt], full, 16);

    // All 16 bytes are copied, those after a NUL included, and a name with no NUL at all is kept
    // too. The encode writes both back unchanged.
    DecodeWeapons(image.data(), the_table);
    EXPECT_EQ(0, std::memcmp(val_name[1], with_tail, 16));
    EXPECT_EQ(0, std::memcmp(val_name[2], full, 16));
    EXPECT_TRUE(SameImage(image, EncodeTable()));
}

struct HeaderCase {
    unsigned char header[4];
    bool valid;
};

TEST_F(WeaponsDat, HeaderCheckLooksAtBytesZeroAndTwoOnly) {
    // Only byte 0 (the tag) and byte 2 (the count) are compared, so bytes 1 and 3 may hold
    // anything, while the swapped pair 1A 00 04 00 fails.
    const HeaderCase cases[] = {
        {{0x04, 0x00, 0x1A, 0x00}, true},  {{0x04, 0x99, 0x1A, 0x77}, true},  {{0x04, 0x00, 0x1B, 0x00}, false},
        {{0x04, 0x00, 0x19, 0x00}, false}, {{0x05, 0x00, 0x1A, 0x00}, false}, {{0x1A, 0x00, 0x04, 0x00}, false},
        {{0x00, 0x00, 0x00, 0x00}, false},
    };
    for (const HeaderCase& c : cases) {
        Image image = BlankImage();
        std::memcpy(image.data(), c.header, 4);
        EXPECT_EQ(IsValidWeaponsImage(image.data(), image.size()), c.valid)
            << std::hex << +c.header[0] << ' ' << +c.header[1] << ' ' << +c.header[2] << ' ' << +c.header[3];
    }
}

TEST_F(WeaponsDat, ValidImageWithOddHeaderBytesIsWrittenBackClean) {
    Image image = BlankImage();
    image[1] = 0x99;
    image[3] = 0x77;
    DecodeWeapons(image.data(), the_table);
    // Bytes 1 and 3 are not kept in the table, so the encoded header has them as zero and matches
    // the blank image.
    EXPECT_TRUE(SameImage(BlankImage(), EncodeTable()));
}

// Each short image sits in a heap block of exactly its length, so the
// sanitizer catches any read past its end.
TEST_F(WeaponsDat, EveryImageShorterThanAWholeFileIsRejected) {
    // Every length from 0 up to one below kImageSize is tried, the zero-length array included.
    for (std::size_t length = 0; length < dat::kImageSize; ++length) {
        std::unique_ptr<unsigned char[]> image(new unsigned char[length]);
        std::memcpy(image.get(), BlankImage().data(), length);
        EXPECT_FALSE(IsValidWeaponsImage(image.get(), length)) << "length " << length;
    }
}

TEST_F(WeaponsDat, LongerImageDecodesFromItsFirst1330Bytes) {
    Image image = BlankImage();
    image[dat::Record(25) + dat::kBytesAt + 14] = 0x42;
    // The bytes past kImageSize are filled with EE. The validator accepts the longer image and
    // decoding ignores the tail, so once it is cut off the encode matches byte for byte.
    image.resize(dat::kImageSize + 100, 0xEE);
    ASSERT_TRUE(IsValidWeaponsImage(image.data(), image.size()));
    DecodeWeapons(image.data(), the_table);
    EXPECT_EQ(val_val[15 * 25 + 14], 0x42);
    image.resize(dat::kImageSize);
    EXPECT_TRUE(SameImage(image, EncodeTable()));
}

// Decode then encode gives the image back, but for header bytes 1 and 3 and
// the ID bytes that don't follow the sign of the ID's low byte.
Image Canonical(Image image) {
    // Header bytes 1 and 3 are not stored, so an encode writes them as zero.
    image[1] = image[3] = 0;
    for (int i = 0; i < 26; ++i) {
        unsigned char* id = &image[dat::Record(i)];
        // DecodeWeapons reads the low byte signed and the encode extends that sign, so a low byte
        // 9C (-100) gets FF FF FF.
        std::memset(id + 1, (id[0] & 0x80) ? 0xFF : 0x00, 3);
    }
    return image;
}

// Random bytes under a valid header.
Image AnyImage(std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    Image image(dat::kImageSize);
    for (unsigned char& b : image) b = static_cast<unsigned char>(byte(random));
    // Every other byte stays random, so the valid header is set for the image to pass
    // IsValidWeaponsImage.
    image[dat::kTagAt] = dat::kTag;
    image[dat::kCountAt] = dat::kWeapons;
    return image;
}

TEST_F(WeaponsDat, RandomImagesRoundTrip) {
    // A fixed seed draws the same 500 images on every run, so a failing trial number can be rerun.
    std::mt19937 random(1330);
    for (int trial = 0; trial < 500; ++trial) {
        const Image image = AnyImage(random);
        ASSERT_TRUE(IsValidWeaponsImage(image.data(), image.size()));
        DecodeWeapons(image.data(), the_table);
        ASSERT_TRUE(SameImage(Canonical(image), EncodeTable())) << "trial " << trial;
    }
}

// Three tables hold three files at once, the editor's among them: a decode
// fills only the table it is given and an encode reads only its own.
TEST_F(WeaponsDat, CodecTouchesOnlyTheTableItIsGiven) {
    std::mt19937 random(26);
    for (int trial = 0; trial < 20; ++trial) {
        const Image editors = Canonical(AnyImage(random)), first = Canonical(AnyImage(random)),
                    second = Canonical(AnyImage(random));
        DecodeWeapons(editors.data(), the_table);
        // Value-initialized, so every column starts at zero before the decode.
        WeaponTable a = {}, b = {};
        DecodeWeapons(first.data(), a);
        DecodeWeapons(second.data(), b);
        Image encoded(dat::kImageSize);
        EncodeWeapons(a, encoded.data());
        ASSERT_TRUE(SameImage(first, encoded)) << "trial " << trial;
        // The buffer still holds the first image, so this check also requires the encode of b to
        // overwrite every byte where the two images differ.
        EncodeWeapons(b, encoded.data());
        ASSERT_TRUE(SameImage(second, encoded)) << "trial " << trial;
        // The editor's table must still hold its own image after a and b were decoded and encoded.
        ASSERT_TRUE(SameImage(editors, EncodeTable())) << "trial " << trial;
    }
}

}  // namespace
