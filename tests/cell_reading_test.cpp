// The one reading of a cell's text that the editor's Save and weapons-dat
// share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cell_reading.h"

namespace {

// The bounds are passed straight to ReadNumberCell as its min and max.
struct Field {
    const char* name;
    int min, max;  // as the file holds them
};
// These span a signed byte, a 16-bit unsigned stat and an unsigned byte, the three ranges a number
// cell must fit.
constexpr Field kId{"id", -128, 127};
constexpr Field kStat{"stat", 0, 65535};
constexpr Field kByte{"byte", 0, 255};

// No case produces this sentinel, so seeing it afterwards shows that ReadNumberCell left `value`
// unwritten.
constexpr int kUntouched = 12345;

TEST(CellReading, NumbersTakeASignDigitsAndBlanksAroundThem) {
    const struct {
        const char* text;
        Field field;
        NumberRead read;
        int value;  // when taken
    } cases[] = {
        {"7", kId, NumberRead::kTaken, 7},
        {"+7", kId, NumberRead::kTaken, 7},
        {"-7", kId, NumberRead::kTaken, -7},
        {"-0", kId, NumberRead::kTaken, 0},
        {"+0", kByte, NumberRead::kTaken, 0},
        {"007", kStat, NumberRead::kTaken, 7},
        {" 7 ", kStat, NumberRead::kTaken, 7},
        {"\t7\t", kStat, NumberRead::kTaken, 7},
        {" \t+65535\t ", kStat, NumberRead::kTaken, 65535},
        {"0000000000000000000000000000000255", kByte, NumberRead::kTaken, 255},
        {"-128", kId, NumberRead::kTaken, -128},
        {"127", kId, NumberRead::kTaken, 127},
        {"-129", kId, NumberRead::kRefused, 0},
        {"128", kId, NumberRead::kRefused, 0},
        {"65535", kStat, NumberRead::kTaken, 65535},
        {"65536", kStat, NumberRead::kRefused, 0},
        {"-1", kStat, NumberRead::kRefused, 0},
        {"255", kByte, NumberRead::kTaken, 255},
        {"256", kByte, NumberRead::kRefused, 0},
        {"-1", kByte, NumberRead::kRefused, 0},
        {"", kId, NumberRead::kEmpty, 0},
        {" \t \t", kId, NumberRead::kEmpty, 0},
        {"7 7", kStat, NumberRead::kRefused, 0},
        {"7\t7", kStat, NumberRead::kRefused, 0},
        {"- 7", kStat, NumberRead::kRefused, 0},
        {"+-7", kId, NumberRead::kRefused, 0},
        {"++7", kId, NumberRead::kRefused, 0},
        {"-", kId, NumberRead::kRefused, 0},
        {"+", kId, NumberRead::kRefused, 0},
        {"0x7", kStat, NumberRead::kRefused, 0},
        {"1e2", kStat, NumberRead::kRefused, 0},
        {"7.0", kStat, NumberRead::kRefused, 0},
        {"12abc", kByte, NumberRead::kRefused, 0},
        {"\n7", kByte, NumberRead::kRefused, 0},
        {"7\r", kByte, NumberRead::kRefused, 0},
        // Past every int, and past 2^32 and 2^64 by a little, which a
        // reading that wraps would take for 4 or 5.
        {"2147483648", kStat, NumberRead::kRefused, 0},
        {"-2147483649", kId, NumberRead::kRefused, 0},
        {"4294967300", kStat, NumberRead::kRefused, 0},
        {"18446744073709551621", kStat, NumberRead::kRefused, 0},
        {"-18446744073709551621", kId, NumberRead::kRefused, 0},
        {"99999999999999999999999999999999999999", kStat, NumberRead::kRefused, 0},
    };
    for (const auto& c : cases) {
        // The trace names the field and the text, so a failing row in the table can be identified.
        SCOPED_TRACE(std::string(c.field.name) + " \"" + c.text + "\"");
        int value = kUntouched;
        EXPECT_EQ(ReadNumberCell(c.text, std::strlen(c.text), c.field.min, c.field.max, value), c.read);
        // Only a taken read may write `value`; refused and empty reads must leave the sentinel in
        // place.
        EXPECT_EQ(value, c.read == NumberRead::kTaken ? c.value : kUntouched);
    }
}

// Only `length` bytes are the cell: what follows is another cell's.
TEST(CellReading, ANumberEndsWhereItsLengthSays) {
    int value = kUntouched;
    // Only the first 2 bytes are the cell, so "12" is read and ",34" is never seen; likewise "  "
    // alone is blank and reads as empty.
    EXPECT_EQ(ReadNumberCell("12,34", 2, 0, 255, value), NumberRead::kTaken);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(ReadNumberCell("  ,34", 2, 0, 255, value), NumberRead::kEmpty);
}

TEST(CellReading, ANameOfUpTo16BytesGoesOverTheStoredOneWithItsNul) {
    // Holds bytes after its NUL so the cases can show which stored bytes a shorter name leaves in
    // place.
    const char loaded[16] = {'A', 'x', 'e', '\0', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B'};
    // Split into two literals because the greedy hex escape would otherwise read "\xE9e" as one
    // escape; the result is 16 bytes, one per character, filling the field with no NUL.
    const std::string accented =
        "\xC9p\xE9"
        "e \xE0 16 octets";  // 16 bytes in Windows-1252
    // A name shorter than 16 bytes writes itself plus one NUL and keeps the rest: "" overwrites
    // only byte 0, leaving "xe\0" from "Axe". A refused name leaves every byte untouched.
    // Seventeen NULs report kTooLong, so length is checked before the NUL test.
    const struct {
        std::string typed;
        NameRead read;
        std::string stored;  // 16 bytes
    } cases[] = {
        {"Bow", NameRead::kTaken,
         std::string("Bow\0"
                     "0123456789AB",
                     16)},
        {"", NameRead::kTaken,
         std::string("\0xe\0"
                     "0123456789AB",
                     16)},
        {"ABCDEFGHIJKLMNO", NameRead::kTaken, std::string("ABCDEFGHIJKLMNO\0", 16)},
        {"ABCDEFGHIJKLMNOP", NameRead::kTaken, "ABCDEFGHIJKLMNOP"},
        {accented, NameRead::kTaken, accented},
        {"ABCDEFGHIJKLMNOPQ", NameRead::kTooLong, std::string(loaded, 16)},
        {std::string(100000, 'W'), NameRead::kTooLong, std::string(loaded, 16)},
        {std::string("Gun\0D21", 7), NameRead::kHoldsNul, std::string(loaded, 16)},
        {std::string(17, '\0'), NameRead::kTooLong, std::string(loaded, 16)},
    };
    for (const auto& c : cases) {
        // The trace is cut to 20 bytes because one case is 100000 bytes long.
        SCOPED_TRACE(c.typed.substr(0, 20) + " (" + std::to_string(c.typed.size()) + " bytes)");
        char stored[16];
        // Each case starts from `loaded`, so an earlier case's writes cannot mask what this read
        // changed.
        std::memcpy(stored, loaded, 16);
        EXPECT_EQ(ReadNameCell(c.typed.data(), c.typed.size(), stored), c.read);
        EXPECT_EQ(std::string(stored, 16), c.stored);
    }
}

}  // namespace
