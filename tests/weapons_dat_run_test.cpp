// The command-line tool's library: CSV both ways against a golden file of the
// end-to-end fixture, the round trip over random images, every kind of bad
// input with its exact message, the diff and the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "cells.h"
#include "change_set_csv.h"
#include "double_click.h"
#include "edit_language.h"
#include "image_check.h"
#include "table_codec.h"
#include "table_csv.h"
#include "table_diff.h"
#include "table_fixture.h"
#include "weapons_file.h"

namespace {

// Read afresh on each call, so every case built from it follows the golden file as it stands; the
// bytes become a std::string unchanged, with no line-end or encoding handling.
std::string Golden() {
    Image bytes = ReadBytes(GOLDEN_CSV);
    return std::string(bytes.begin(), bytes.end());
}

// What the codec keeps of an image: decode, then encode.
Image CodecImage(const Image& image) {
    // The decode fills the shared the_table, and EncodeTable, which is given no table, is called
    // only after it. The image that comes back is what survives one decode and encode, not
    // necessarily the input byte for byte.
    DecodeWeapons(image.data(), the_table);
    return EncodeTable();
}

// Dumps in the default name coding, which is the coding the golden file is compared in.
std::string DumpOf(const Image& image) { return DumpTableCsv(DecodedTable(image.data())); }

// Turns a table into image bytes so that a loaded table can be set beside an expected image with
// SameImage.
Image ImageOf(const Table& table) {
    const std::string bytes = EncodedTable(table);
    return Image(bytes.begin(), bytes.end());
}

// std::getline makes no part after a final separator: "x\ny\n" on '\n' gives {"x", "y"}, "a,,b" on
// ',' gives {"a", "", "b"}, and "a," gives only {"a"}. An empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char end) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, end);) parts.push_back(part);
    return parts;
}

// Each part is followed by `end`, so the result always ends with it: {"a", "b"} with "," gives
// "a,b,". An empty list gives "".
std::string Joined(const std::vector<std::string>& parts, const char* end = "\n") {
    std::string text;
    for (const std::string& part : parts) text += part + end;
    return text;
}

// The golden file with each cell passed through `change`. Its cells hold no
// commas or quotes, so plain splitting finds them.
std::string MapCells(const std::function<std::string(int line, const std::string& column, std::string cell)>& change) {
    // Lines are split on '\n' and cells on ',' with no CSV parsing, which is why the golden file's
    // cells must hold no commas or quotes.
    std::vector<std::string> lines = Split(Golden(), '\n');
    // Column names come from the header's own cells, so `change` sees each cell by the name of the
    // column it sits under.
    const std::vector<std::string> header = Split(lines[0], ',');
    for (std::size_t line = 0; line < lines.size(); ++line) {
        std::vector<std::string> cells = Split(lines[line], ',');
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = change(static_cast<int>(line + 1), header[i], cells[i]);
        // Joined puts a comma after every cell, and the next line drops the last one: {"1", "2"}
        // becomes "1,2," and then "1,2".
        lines[line] = Joined(cells, ",");
        lines[line].pop_back();
    }
    // Lines are joined with "\n", so the result ends in a newline whatever the golden file ends
    // with.
    return Joined(lines);
}

// One cell to replace, found by its line and by its column's header name.
struct Edit {
    int line;  // from 1
    const char* column;
    std::string text;
};

// The golden file with each edit made. A name edited alone has its line's
// name_bytes emptied, so that the name is stored as its text, then zeros.
std::string Edited(std::initializer_list<Edit> edits) {
    // Edits are tried in order for every cell, so the last edit that names a line and column is
    // the one that takes effect.
    return MapCells([&](int line, const std::string& column, std::string cell) {
        for (const Edit& edit : edits)
            if (edit.line == line && edit.column == column) cell = edit.text;
        // Tells whether any edit names this line and the given column; it is needed to decide
        // whether name_bytes is emptied.
        auto edited = [&](const char* name) {
            return std::any_of(edits.begin(), edits.end(),
                               [&](const Edit& edit) { return edit.line == line && edit.column == std::string(name); });
        };
        if (column == "name_bytes" && edited("name") && !edited("name_bytes")) cell.clear();
        return cell;
    });
}

// The golden file with line `line` (from 1) replaced.
std::string WithLine(int line, const std::string& text) {
    std::vector<std::string> lines = Split(Golden(), '\n');
    lines[line - 1] = text;
    return Joined(lines);
}

// Fixture for the library tests; its helpers load a CSV and expect it to load with neither
// problems nor notes.
class WeaponsDatCli : public ::testing::Test {
protected:
    // Runs before each test. CodecImage decodes into the global the_table, so that global is
    // shared from test to test.
    void SetUp() override { ClearTable(); }

    // A fresh Table per call. The checks are EXPECTs, so a failed load still returns its table,
    // and the comparison that follows reports too.
    Table LoadedTable(const std::string& csv) {
        Table table;
        // "in.csv" is only the name used in messages; the text is parsed from memory.
        const CsvLoad load = LoadTableCsv(csv, "in.csv", table);
        EXPECT_TRUE(load.problems.empty()) << Joined(load.problems);
        EXPECT_TRUE(load.notes.empty()) << Joined(load.notes);
        return table;
    }
    // Loads, then encodes, so the result can be compared with a codec image.
    Image Loaded(const std::string& csv) { return ImageOf(LoadedTable(csv)); }
};

// The dump must match the golden file byte for byte.
TEST_F(WeaponsDatCli, GoldenCsvOfTheFixtureBothWays) {
    const Image sample = SampleImage();
    EXPECT_EQ(Golden(), DumpOf(sample));
    // The load is held to the codec's image, not to the sample, because the sample may hold bytes
    // that a decode and encode don't keep.
    const Image expected = CodecImage(sample);
    EXPECT_TRUE(SameImage(expected, Loaded(Golden())));
}

// What a spreadsheet may do to the file on saving it, each still loading to
// the same image.
TEST_F(WeaponsDatCli, SpreadsheetVariantsOfTheGoldenFileLoadTheSame) {
    // Every variant must load to this image, with no problems and no notes (Loaded checks both).
    const Image expected = CodecImage(SampleImage());
    const std::string golden = Golden();
    // Split drops the final empty part, so Joined(lines, X) rebuilds the file with X after every
    // line, the last one included.
    const std::vector<std::string> lines = Split(golden, '\n');
    const struct {
        const char* what;
        std::string csv;
    } cases[] = {
        {"CRLF line ends", Joined(lines, "\r\n")},
        {"no newline at the end", golden.substr(0, golden.size() - 1)},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + golden},
        {"blank lines", "\n" + Joined(lines, "\n\n") + "\r\n"},
        {"emptied rows: only separators and spaces", golden + std::string(26, ',') + "\n ,\t,\"\",\r\n"},
        {"every field quoted", MapCells([](int, const std::string&, std::string cell) { return '"' + cell + '"'; })},
        {"hex in lower case", MapCells([](int line, const std::string& column, std::string cell) {
             // Only weapon lines (line > 1) are lowered. Lowering the header would change the
             // name_bytes column's own name and test a different rule.
             if (line > 1 && column == "name_bytes")
                 for (char& c : cell) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return cell;
         })},
        {"spaces around numbers", Edited({{5, "damage", " 10524"}, {6, "id", "-16 "}, {7, "row", "\t5 "}})},
        {"hex without spaces", MapCells([](int line, const std::string& column, std::string cell) {
             // All spaces are removed from the hex, so sixteen bytes become 32 hex digits with
             // nothing between them.
             if (line > 1 && column == "name_bytes") cell.erase(std::remove(cell.begin(), cell.end(), ' '), cell.end());
             return cell;
         })},
    };
    // Each variant's name is traced, so a failure names the spreadsheet change that broke the
    // load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SameImage(expected, Loaded(c.csv)));
    }
}

// As the editor's grid read: name is the text, and it and its NUL go over
// the stored bytes, which come from name_bytes or are zero. Where name_bytes'
// own text is another name, name is taken and that is said.
TEST_F(WeaponsDatCli, NameTextGoesOverTheStoredBytes) {
    // Sixteen stored bytes whose text up to the first zero is the first case's name, as that
    // case's `stored` shows. Bytes follow the zero, so an overlay that ends too early would show
    // them.
    const char* const gun_a0 = "47 75 6E 20 41 30 00 61 61 61 61 61 61 61 61 61";
    // Sixteen bytes with no zero among them, so their own text is as long as a name can be.
    const char* const letters = "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50";
    const struct {
        const char* name;
        const char* name_bytes;
        const char* stored;  // kNameSize bytes
        const char* own;     // name_bytes' text, when it isn't taken
    } cases[] = {
        {"Gun A0", gun_a0, "Gun A0\0aaaaaaaaa", nullptr},
        {"Blaster", gun_a0, "Blaster\0aaaaaaaa", "Gun A0"},
        // Shorter: its NUL ends it, or the old name would show through.
        {"Gun", gun_a0, "Gun\0A0\0aaaaaaaaa", "Gun A0"},
        {"Gun", "", "Gun\0\0\0\0\0\0\0\0\0\0\0\0", nullptr},
        {"", letters, "\0BCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"", "00 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50", "\0BCDEFGHIJKLMNOP", nullptr},
        {"SixteenCharsLong", "", "SixteenCharsLong", nullptr},
        {"SixteenCharsLong", letters, "SixteenCharsLong", "ABCDEFGHIJKLMNOP"},
        {"\"a, b\"\"\n\xC3\xBF\"", "", "a, b\"\n\xFF\0\0\0\0\0\0\0\0\0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        const CsvLoad load =
            LoadTableCsv(Edited({{2, "name", c.name}, {2, "name_bytes", c.name_bytes}}), "in.csv", table);
        EXPECT_TRUE(load.problems.empty()) << Joined(load.problems);
        // All kNameSize bytes are compared, those after the NUL included, because the overlay rule
        // is about them.
        EXPECT_EQ(std::string(c.stored, kNameSize), std::string(table.name[0], kNameSize));
        const std::vector<std::string> notes;
        // Without an own text no note may appear at all. The empty `notes` vector makes a stray
        // note fail the check.
        if (!c.own) {
            EXPECT_EQ(notes, load.notes);
            continue;
        }
        // The note quotes the stored name as Windows-1252 text through Quoted, the form the loader
        // writes it in.
        const std::string note = "in.csv:2: row 0: name " + Quoted(NameText(table.name[0], NameCoding::kWindows1252)) +
                                 " taken; name_bytes' own text \"" + c.own + "\" was not used";
        EXPECT_EQ(std::vector<std::string>{note}, load.notes);
    }
}

// Random valid images, with names full of what CSV must quote, come back
// from their dump as the codec keeps them.
TEST_F(WeaponsDatCli, DumpThenLoadGivesTheCodecsImage) {
    // Fixed seed, so every run draws the same 300 images and a failing round can be replayed by
    // its number.
    std::mt19937 random(9);
    // Bytes that CSV has to quote or escape, two zeros so that names often end early, 0xFF, and
    // the three bytes of a UTF-8 byte-order mark, which a reader could take for one at the start
    // of a cell.
    const unsigned char name_bytes[] = {'a', 'Z', ' ', ',', '"', '\n', '\r', 0, 0, 0xFF, 0xEF, 0xBB, 0xBF};
    std::uniform_int_distribution<int> any_byte(0, 255), pick(0, sizeof name_bytes - 1);
    for (int round = 0; round < 300; ++round) {
        // kImageSize plus 0, 1 or 2 bytes, so images with trailing bytes past the table are dumped
        // too.
        Image image(kImageSize + round % 3);
        for (unsigned char& b : image) b = static_cast<unsigned char>(any_byte(random));
        // The header tag and count are set to what a valid image has, since the other bytes are
        // random.
        image[kHeaderTagAt] = kHeaderTag;
        image[kHeaderCountAt] = kWeaponCount;
        for (int row = 0; row < kWeaponCount; ++row)
            for (std::size_t i = 0; i < kNameSize; ++i) image[RecordAt(row) + kNameAt + i] = name_bytes[pick(random)];
        const Image expected = CodecImage(image);
        // Odd rounds dump and load with kRaw and even rounds with Windows-1252; both codings must
        // round-trip.
        const NameCoding coding = round % 2 ? NameCoding::kRaw : NameCoding::kWindows1252;
        const std::string csv = DumpTableCsv(DecodedTable(image.data()), coding);
        Table table;
        const CsvLoad load = LoadTableCsv(csv, "in.csv", table, coding);
        // ASSERT ends the test at the first bad round, so one broken round doesn't flood the
        // output with 300 failures.
        ASSERT_EQ("", Joined(load.problems) + Joined(load.notes)) << "round " << round;
        ASSERT_TRUE(SameImage(expected, ImageOf(table))) << "round " << round << ":\n" << csv;
    }
}

// One malformed CSV and every problem it must give, in order, each as its full message.
struct BadInput {
    const char* what;
    std::string csv;
    std::vector<std::string> problems;
};

TEST_F(WeaponsDatCli, EveryProblemIsReportedExactly) {
    const std::vector<std::string> lines = Split(Golden(), '\n');
    // Hex for more than 16 bytes, written without spaces; the message must repeat it as it was
    // given.
    const std::string hex_long = "47756E204130006161616161616161616161";
    // Sixteen pairs, the last with a digit that isn't hex, so only that character makes the cell
    // bad.
    const std::string hex_bad = "47 75 6E 20 41 30 00 61 61 61 61 61 61 61 61 6G";
    const BadInput cases[] = {
        {"id above",
         Edited({{2, "id", "128"}}),
         {"in.csv:2: row 0: column id: expected a whole number in -128..127, got \"128\""}},
        {"id below",
         Edited({{27, "id", "-129"}}),
         {"in.csv:27: row 25: column id: expected a whole number in -128..127, got \"-129\""}},
        {"stat above",
         Edited({{3, "damage", "65536"}}),
         {"in.csv:3: row 1: column damage: expected a whole number in 0..65535, got \"65536\""}},
        {"stat negative",
         Edited({{3, "range", "-1"}}),
         {"in.csv:3: row 1: column range: expected a whole number in 0..65535, got \"-1\""}},
        {"stat far too big",
         Edited({{3, "recover", "99999999999999999999999"}}),
         {"in.csv:3: row 1: column recover: expected a whole number in 0..65535, got \"99999999999999999999999\""}},
        {"byte above",
         Edited({{4, "val14", "256"}}),
         {"in.csv:4: row 2: column val14: expected a whole number in 0..255, got \"256\""}},
        {"not a number",
         Edited({{5, "val0", "12a"}}),
         {"in.csv:5: row 3: column val0: expected a whole number in 0..255, got \"12a\""}},
        {"a fraction",
         Edited({{5, "ammo", "1.0"}}),
         {"in.csv:5: row 3: column ammo: expected a whole number in 0..65535, got \"1.0\""}},
        {"empty number",
         Edited({{5, "unkn2", ""}}),
         {"in.csv:5: row 3: column unkn2: the cell is empty, expected a whole number in 0..65535"}},
        {"only spaces",
         Edited({{5, "val2", "  "}}),
         {"in.csv:5: row 3: column val2: the cell is empty, expected a whole number in 0..255"}},
        {"a sign alone",
         Edited({{5, "id", "-"}}),
         {"in.csv:5: row 3: column id: expected a whole number in -128..127, got \"-\""}},
        {"a space inside a number",
         Edited({{5, "overheat", "7 0"}}),
         {"in.csv:5: row 3: column overheat: expected a whole number in 0..65535, got \"7 0\""}},
        {"name too long",
         Edited({{6, "name", "SeventeenCharLong"}}),
         {"in.csv:6: row 4: column name: a name has at most 16 characters, got 17: \"SeventeenCharLong\""}},
        {"name with a NUL",
         Edited({{6, "name", std::string("Gun\0X", 5)}}),
         {"in.csv:6: row 4: column name: a name can't hold a NUL byte: \"Gun\\x00X\""}},
        {"stored bytes short",
         Edited({{7, "name_bytes", "47 75 6E"}}),
         {"in.csv:7: row 5: column name_bytes: expected 16 bytes in hex or nothing, got \"47 75 6E\""}},
        {"stored bytes long",
         Edited({{7, "name_bytes", hex_long}}),
         {"in.csv:7: row 5: column name_bytes: expected 16 bytes in hex or nothing, got \"" + hex_long + "\""}},
        {"stored bytes not hex",
         Edited({{7, "name_bytes", hex_bad}}),
         {"in.csv:7: row 5: column name_bytes: expected 16 bytes in hex or nothing, got \"" + hex_bad + "\""}},
        {"all problems, in file order",
         Edited({{21, "val3", "-5"}, {8, "name_bytes", "zz"}, {8, "id", "500"}, {9, "ammo", "x"}}),
         {"in.csv:8: row 6: column id: expected a whole number in -128..127, got \"500\"",
          "in.csv:8: row 6: column name_bytes: expected 16 bytes in hex or nothing, got \"zz\"",
          "in.csv:9: row 7: column ammo: expected a whole number in 0..65535, got \"x\"",
          "in.csv:21: row 19: column val3: expected a whole number in 0..255, got \"-5\""}},
        {"line numbers past a name of two lines",
         Edited({{4, "name", "\"Gun\nD21\""}, {4, "damage", "x"}, {5, "id", "-200"}}),
         {"in.csv:5: row 2: column damage: expected a whole number in 0..65535, got \"x\"",
          "in.csv:6: row 3: column id: expected a whole number in -128..127, got \"-200\""}},
        {"a field missing",
         WithLine(10, lines[9].substr(0, lines[9].rfind(','))),
         {"in.csv:10: row 8: expected 27 fields, as in the header, got 26"}},
        {"a field too many",
         WithLine(10, lines[9] + ","),
         {"in.csv:10: row 8: expected 27 fields, as in the header, got 28"}},
        {"a bad field past the last column",
         WithLine(10, lines[9] + ",x\"y"),
         {"in.csv:10: row 8: column #28: a quote inside a field that isn't quoted"}},
        {"an empty file", "", {"in.csv: no header line: the file is empty"}},
        {"only blank lines", "\r\n\n", {"in.csv: no header line: the file is empty"}},
        {"a quote inside a field",
         Edited({{11, "name", "Gun \"K\""}}),
         {"in.csv:11: row 9: column name: a quote inside a field that isn't quoted"}},
        {"text after the closing quote",
         Edited({{11, "name", "\"Gun\" K70"}}),
         {"in.csv:11: row 9: column name: text after the closing quote"}},
        {"a quote never closed",
         Edited({{27, "name", "\"Gun Z175"}}),
         {"in.csv:27: row 25: column name: the quote opened here is never closed"}},
        {"a quote never closed in the row cell",
         Edited({{27, "row", "\"25"}}),
         {"in.csv:27: column row: the quote opened here is never closed", "in.csv: no line for row 25"}},
    };
    // Problems are compared as one joined text, so their order and wording are part of each case.
    // No case may add a note.
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        Table table;
        const CsvLoad load = LoadTableCsv(c.csv, "in.csv", table);
        EXPECT_EQ(Joined(c.problems), Joined(load.problems));
        EXPECT_EQ("", Joined(load.notes));
    }
}

// The golden file's lines split into fields, each line passed through
// `change` (line 0 is the header), joined by `separator` with each field
// between `quote`s.
using FieldChange = std::function<void(std::size_t line, std::vector<std::string>& fields)>;
std::string Reshaped(const FieldChange& change, const std::string& separator = ",", const std::string& quote = "") {
    std::string csv;
    std::size_t line = 0;
    for (const std::string& text : Split(Golden(), '\n')) {
        std::vector<std::string> fields = Split(text, ',');
        change(line++, fields);
        // Every field gets its quotes, and only fields after the first get a separator before
        // them: {"a", "b"} with ";" and "\"" gives "\"a\";\"b\"".
        for (std::size_t i = 0; i < fields.size(); ++i) csv += (i ? separator : "") + quote + fields[i] + quote;
        csv += '\n';
    }
    return csv;
}

// Leaves every line as it is, for cases that change only the separator or the quoting.
const FieldChange kAsItIs = [](std::size_t, std::vector<std::string>&) {};

// The column's index in the golden header. A name that isn't there gives the header's size.
std::size_t GoldenField(const std::string& column) {
    const std::vector<std::string> header = Split(Split(Golden(), '\n')[0], ',');
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), column) - header.begin());
}

// The index is worked out once, from the golden header, and each line then loses the field at that
// index.
FieldChange Without(const std::string& column) {
    const std::size_t at = GoldenField(column);
    return [at](std::size_t, std::vector<std::string>& fields) { fields.erase(fields.begin() + at); };
}

// The header gets `header` and every weapon line the same `cell`, so the column is there on all
// lines.
FieldChange WithColumn(std::size_t at, const std::string& header, const std::string& cell) {
    return [=](std::size_t line, std::vector<std::string>& fields) {
        fields.insert(fields.begin() + at, line == 0 ? header : cell);
    };
}

FieldChange HeaderRenamed(const std::string& column, const std::string& to) {
    const std::size_t at = GoldenField(column);
    return [=](std::size_t line, std::vector<std::string>& fields) {
        if (line == 0) fields[at] = to;
    };
}

// One load and what it must give. When there are no problems, the table must encode to the
// expected image.
struct LoadCase {
    const char* what;
    std::string csv;
    std::vector<std::string> problems;  // none: loads `expected`
    std::vector<std::string> notes;
};

// Problems and notes are compared as joined texts, order included. The image is checked only when
// no problems are expected, since a refused load promises no table.
void ExpectLoad(const LoadCase& c, const Image& expected) {
    SCOPED_TRACE(c.what);
    Table table;
    const CsvLoad load = LoadTableCsv(c.csv, "in.csv", table);
    EXPECT_EQ(Joined(c.problems), Joined(load.problems));
    EXPECT_EQ(Joined(c.notes), Joined(load.notes));
    if (c.problems.empty()) {
        EXPECT_TRUE(SameImage(expected, ImageOf(table)));
    }
}

TEST_F(WeaponsDatCli, HeaderIsMatchedByNameInAnyOrderCaseAndSeparator) {
    const Image expected = CodecImage(SampleImage());
    const LoadCase cases[] = {
        {"columns in reverse order",
         Reshaped([](std::size_t, std::vector<std::string>& f) { std::reverse(f.begin(), f.end()); }),
         {},
         {}},
        {"names in capitals",
         Reshaped([](std::size_t line, std::vector<std::string>& f) {
             for (std::string& name : f)
                 if (line == 0) std::transform(name.begin(), name.end(), name.begin(), ::toupper);
         }),
         {},
         {}},
        {"an extra column",
         Reshaped(WithColumn(3, "notes", "fine")),
         {},
         {"in.csv:1: column #4 \"notes\" is not one of the weapon table's: ignored"}},
        {"an extra column without a name",
         Reshaped(WithColumn(27, "", "")),
         {},
         {"in.csv:1: column #28 \"\" is not one of the weapon table's: ignored"}},
        {"semicolons", Reshaped(kAsItIs, ";"), {}, {}},
        {"semicolons, every field quoted", Reshaped(kAsItIs, ";", "\""), {}, {}},
        {"tabs", Reshaped(kAsItIs, "\t"), {}, {}},
        {"no row column, as 1.0.0 wrote it",
         Reshaped(Without("row")),
         {},
         {"in.csv:1: no row column, so the lines are rows 0..25 in file order"}},
        {"a column missing", Reshaped(Without("damage")), {"in.csv:1: the column damage is missing"}, {}},
        {"two missing",
         Reshaped([](std::size_t, std::vector<std::string>& f) { f.resize(f.size() - 2); }),
         {"in.csv:1: the column val14 is missing", "in.csv:1: the column name_bytes is missing"},
         {}},
        {"a column renamed",
         Reshaped(HeaderRenamed("damage", "dmg")),
         {"in.csv:1: the column damage is missing"},
         {"in.csv:1: column #7 \"dmg\" is not one of the weapon table's: ignored; the grid's \"Dmg\" column is unkn0"}},
        {"a column twice",
         Reshaped(WithColumn(27, "Damage", "1")),
         {"in.csv:1: column damage is there twice: #7 and #28"},
         {}},
        {"a separator of another kind",
         Reshaped(kAsItIs, "|"),
         {"in.csv:1: the header line names no column of the weapon table (" + Split(Golden(), '\n')[0] +
          "), separated by ',', ';' or tab"},
         {}},
        {"a malformed header",
         Reshaped(HeaderRenamed("ammo", "am\"mo")),
         {"in.csv:1: column #6: a quote inside a field that isn't quoted", "in.csv:1: the column ammo is missing"},
         {}},
    };
    // Every case loads against the sample's codec image.
    for (const LoadCase& c : cases) ExpectLoad(c, expected);
}

// The golden file's weapon lines (2..27) rearranged by `change`.
std::string WithLines(const std::function<void(std::vector<std::string>& lines)>& change,
                      const std::string& csv = Golden()) {
    // Split drops the final empty part, so `weapons` holds exactly the lines after the header.
    std::vector<std::string> lines = Split(csv, '\n');
    std::vector<std::string> weapons(lines.begin() + 1, lines.end());
    // `change` sees only the weapon lines, as indices from 0, so erasing index 7 removes the line
    // of row 7 when the lines are in row order.
    change(weapons);
    weapons.insert(weapons.begin(), lines[0]);
    return Joined(weapons);
}

TEST_F(WeaponsDatCli, LinesGoToTheRowTheyName) {
    const Image expected = CodecImage(SampleImage());
    // Index of damage in the plain-split golden lines, used to sort lines by it.
    const std::size_t damage = GoldenField("damage");
    auto by_damage = [&](std::vector<std::string>& lines) {
        // Sorts from the highest damage down. With a row column each line goes to the row it
        // names, so this order must load the same image.
        std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
            return std::stoi(Split(a, ',')[damage]) > std::stoi(Split(b, ',')[damage]);
        });
    };
    // Reverses the weapon lines and leaves the header first.
    auto reversed = [](std::vector<std::string>& lines) { std::reverse(lines.begin(), lines.end()); };
    // The golden file without its row column, for the cases where file order sets the rows.
    const std::string without_row = Reshaped(Without("row"));
    const LoadCase cases[] = {
        {"sorted by damage", WithLines(by_damage), {}, {}},
        {"in reverse", WithLines(reversed), {}, {}},
        {"a line deleted",
         WithLines([](std::vector<std::string>& l) { l.erase(l.begin() + 7); }),
         {"in.csv: no line for row 7"},
         {}},
        {"a line twice",
         WithLines([](std::vector<std::string>& l) { l.push_back(l[3]); }),
         {"in.csv:28: row 3 again: line 5 has it too"},
         {}},
        {"a row renumbered onto another",
         Edited({{5, "row", "7"}}),
         {"in.csv:9: row 7 again: line 5 has it too", "in.csv: no line for row 3"},
         {}},
        {"a row past the last",
         Edited({{5, "row", "26"}}),
         {"in.csv:5: column row: expected a whole number in 0..25, got \"26\"", "in.csv: no line for row 3"},
         {}},
        {"a row cell empty",
         Edited({{5, "row", ""}}),
         {"in.csv:5: column row: the cell is empty, expected a whole number in 0..25", "in.csv: no line for row 3"},
         {}},
        {"no row column: a line missing",
         WithLines([](std::vector<std::string>& l) { l.pop_back(); }, without_row),
         {"in.csv: expected 26 weapon lines, got 25"},
         {"in.csv:1: no row column, so the lines are rows 0..25 in file order"}},
        {"no row column: a line too many",
         WithLines([](std::vector<std::string>& l) { l.push_back(l[0]); }, without_row),
         {"in.csv:28: more than 26 weapon lines"},
         {"in.csv:1: no row column, so the lines are rows 0..25 in file order"}},
    };
    // These cases are held to the sample image, since lines are placed by their row cells whatever
    // their order.
    for (const LoadCase& c : cases) ExpectLoad(c, expected);
    // Without a row column, line order is row order.
    Table table;
    // Without a row column, reversed lines are taken in file order, so row 0 gets what was the
    // last golden line.
    EXPECT_TRUE(LoadTableCsv(WithLines(reversed, without_row), "in.csv", table).problems.empty());
    // That last line is the one named "Gun Z175", the name row 25 has in the diff cases below.
    EXPECT_EQ("Gun Z175", NameText(table.name[0], NameCoding::kRaw));
}

// The bytes up to the first NUL, or all kNameSize bytes when there is none.
std::string StoredName(const Table& table, int row) {
    return std::string(table.name[row], strnlen(table.name[row], kNameSize));
}

// A name's bytes are Windows-1252 characters in the UTF-8 CSV, all 256 of
// them, back and forth; --raw-names keeps the bytes as they are.
TEST_F(WeaponsDatCli, NamesAreWindows1252InUtf8BothWays) {
    // Each case is stored, dumped to a cell, loaded back, and compared both ways in the given
    // coding.
    const struct {
        const char* what;
        std::string bytes;  // stored
        std::string cell;   // in the CSV
        NameCoding coding;
    } both_ways[] = {
        {"accents",
         "\xC9p\xE9"
         "e",
         "\xC3\x89p\xC3\xA9"
         "e",
         NameCoding::kWindows1252},
        {"the five bytes without a letter", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
         NameCoding::kWindows1252},
        {"0x80..0x9F with letters", "\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8", NameCoding::kWindows1252},
        {"16 characters, 20 bytes of UTF-8",
         "\xC9p\xE9"
         "e longue \xE0 l\xE0",
         "\xC3\x89p\xC3\xA9"
         "e longue \xC3\xA0 l\xC3\xA0",
         NameCoding::kWindows1252},
        {"raw: bytes that aren't UTF-8",
         "\xC9p\xE9"
         "e",
         "\xC9p\xE9"
         "e",
         NameCoding::kRaw},
        {"raw: UTF-8 bytes",
         "\xC3\x89p\xC3\xA9"
         "e",
         "\xC3\x89p\xC3\xA9"
         "e",
         NameCoding::kRaw},
    };
    for (const auto& c : both_ways) {
        SCOPED_TRACE(c.what);
        // Value-initialised, so the name bytes after c.bytes are zero, as a stored name ends.
        Table table{};
        std::memcpy(table.name[0], c.bytes.data(), c.bytes.size());
        // Column 2 is the name column, as the expected cells show. The cell is read from row 0 of
        // this table alone.
        EXPECT_EQ(c.cell, CsvCellText(Columns()[2], table, 0, c.coding));
        const CsvLoad load = LoadTableCsv(Edited({{2, "name", c.cell}}), "in.csv", table, c.coding);
        EXPECT_EQ("", Joined(load.problems) + Joined(load.notes));
        EXPECT_EQ(c.bytes, StoredName(table, 0));
    }

    // The UTF-8 byte-order mark, put in front of the CSV to show it is skipped and says nothing
    // about the rest.
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string csv;
        NameCoding coding;
        std::string bytes;                  // stored when it loads
        std::vector<std::string> messages;  // the notes, then the problems
    } reads[] = {
        {"UTF-8 with a byte-order mark",
         bom + Edited({{2, "name",
                        "\xC3\x89p\xC3\xA9"
                        "e"}}),
         NameCoding::kWindows1252,
         "\xC9p\xE9"
         "e",
         {}},
        {"a file that isn't UTF-8",
         Edited({{2, "name",
                  "\xC9p\xE9"
                  "e"}}),
         NameCoding::kWindows1252,
         "\xC9p\xE9"
         "e",
         {"in.csv:2: not UTF-8, so the file is read as Windows-1252"}},
        {"not UTF-8, with the five bytes",
         Edited({{9, "name", "\x81\x8D\x8F\x90\x9D"}, {2, "name", "\xC9"}}),
         NameCoding::kWindows1252,
         "\xC9",
         {"in.csv:2: not UTF-8, so the file is read as Windows-1252"}},
        {"a byte-order mark, then not UTF-8",
         bom + Edited({{2, "name",
                        "\xC9p\xE9"
                        "e"}}),
         NameCoding::kWindows1252,
         "\xC9p\xE9"
         "e",
         {"in.csv:2: not UTF-8, so the file is read as Windows-1252"}},
        {"U+FFFD",
         Edited({{2, "name",
                  "\xEF\xBF\xBDp\xEF\xBF\xBD"
                  "e"}}),
         NameCoding::kWindows1252,
         "",
         {"in.csv:2: row 0: column name: \"\xEF\xBF\xBDp\xEF\xBF\xBD"
          "e\" holds U+FFFD, the mark a program leaves "
          "where it couldn't read a character: type the name again"}},
        {"a character Windows-1252 lacks",
         Edited({{2, "name", "Gun \xC4\x80"}}),
         NameCoding::kWindows1252,
         "",
         {"in.csv:2: row 0: column name: U+0100 \"\xC4\x80\" is not in Windows-1252, the names' encoding: "
          "\"Gun \xC4\x80\""}},
        {"17 characters",
         Edited({{2, "name",
                  "\xC3\x89p\xC3\xA9"
                  "e longue \xC3\xA0 l\xC3\xA0!"}}),
         NameCoding::kWindows1252,
         "",
         {"in.csv:2: row 0: column name: a name has at most 16 characters, got 17: "
          "\"\xC3\x89p\xC3\xA9"
          "e longue \xC3\xA0 l\xC3\xA0!\""}},
        {"raw: too long only as UTF-8",
         Edited({{2, "name",
                  "\xC3\x89p\xC3\xA9"
                  "e longue \xC3\xA0 l\xC3\xA0"}}),
         NameCoding::kRaw,
         "",
         {"in.csv:2: row 0: column name: a name has at most 16 bytes, got 20 in UTF-8 for its 16 characters, which "
          "fit without --raw-names: \"\xC3\x89p\xC3\xA9"
          "e longue \xC3\xA0 l\xC3\xA0\""}},
        {"raw: a file that isn't UTF-8 needs no note",
         Edited({{2, "name",
                  "\xC9p\xE9"
                  "e"}}),
         NameCoding::kRaw,
         "\xC9p\xE9"
         "e",
         {}},
    };
    // Notes come before problems in each case's messages, so that is the order they are joined in.
    // Stored bytes are checked only when nothing was refused.
    for (const auto& c : reads) {
        SCOPED_TRACE(c.what);
        Table table;
        const CsvLoad load = LoadTableCsv(c.csv, "in.csv", table, c.coding);
        EXPECT_EQ(Joined(c.messages), Joined(load.notes) + Joined(load.problems));
        if (load.problems.empty()) {
            EXPECT_EQ(c.bytes, StoredName(table, 0));
        }
    }
}

// Names in messages: UTF-8 as it is, what would disturb a terminal escaped.
TEST_F(WeaponsDatCli, QuotedShowsTextAndEscapesTheRest) {
    // UTF-8 text is kept. A quote and a backslash each get a backslash before them, and the whole
    // is put in quotes.
    EXPECT_EQ(
        "\"\xC3\x89p\xC3\xA9"
        "e \\\"x\\\" \\\\\"",
        Quoted("\xC3\x89p\xC3\xA9"
               "e \"x\" \\"));
    EXPECT_EQ("\"\\x00\\x1B\\x7F\\u0081\\u009D\"", Quoted(std::string("\0\x1B\x7F\xC2\x81\xC2\x9D", 7)));
    // Bytes that don't form UTF-8 are each shown as \xNN. C0 80 is an overlong form and ED A0 80
    // encodes a surrogate, so neither is kept as text.
    EXPECT_EQ("\"\\xC9p\\xE9e \\xC0\\x80 \\xED\\xA0\\x80\"", Quoted("\xC9p\xE9"
                                                                    "e \xC0\x80 \xED\xA0\x80"));
}

// A long text is cut after 60 characters, whatever their bytes or escapes,
// never inside one, and its length is said; up to 60 it is whole.
TEST_F(WeaponsDatCli, QuotedCutsALongTextAtACharacterAndSaysItsLength) {
    // `count` copies of `text` joined together.
    auto times = [](std::size_t count, const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += text;
        return out;
    };
    // A four-byte character, which must be shown whole or not at all at the cut.
    const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
    const struct {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"60 characters", times(60, "a"), "\"" + times(60, "a") + "\""},
        {"61 characters", times(61, "a"), "\"" + times(60, "a") + "\"\u2026 (61 characters)"},
        {"two-byte characters", times(61, "\xC3\xA9"), "\"" + times(60, "\xC3\xA9") + "\"\u2026 (61 characters)"},
        {"a four-byte character last shown", times(59, "a") + grin + "b",
         "\"" + times(59, "a") + grin + "\"\u2026 (61 characters)"},
        {"escaped characters", times(61, "\xC2\x81"), "\"" + times(60, "\\u0081") + "\"\u2026 (61 characters)"},
        {"bytes that aren't UTF-8", times(61, "\xFF"), "\"" + times(60, "\\xFF") + "\"\u2026 (61 characters)"},
        {"a million", times(1000000, "A"), "\"" + times(60, "A") + "\"\u2026 (1000000 characters)"},
    };
    // Quoted must give exactly the expected text for each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.quoted, Quoted(c.text));
    }
    // A short name is shown as it is; a name past 60 characters is shown exactly as Quoted shows
    // it.
    EXPECT_EQ("dmg", Named("dmg"));
    EXPECT_EQ(Quoted(times(61, "a")), Named(times(61, "a")));
}

// Every message that shows a text of the user's shows at most 60 of its
// characters, and how many it has.
TEST_F(WeaponsDatCli, EveryMessageOfAHugeTextIsShortAndSaysItsLength) {
    // A million characters of one byte each, of two bytes each, and of digits, to push every
    // message past its cut.
    const std::string huge(1000000, 'x');
    std::string accents;
    for (int i = 0; i < 1000000; ++i) accents += "\xC3\xA9";
    const std::string big_number(1000000, '9');
    // The closing quote comes after "a", so "b" is text after it, which makes a problem that
    // quotes the field.
    const std::string bad_field = "\"a\"b";  // a quote after the closing one
    // Notes are put after problems, so one list holds every message the load gave.
    auto loaded = [](const std::string& csv) {
        Table table;
        CsvLoad load = LoadTableCsv(csv, "in.csv", table);
        load.problems.insert(load.problems.end(), load.notes.begin(), load.notes.end());
        return load.problems;
    };
    auto changes = [](const std::string& csv) {
        // ChangeSet is the change-set reader's type. Its messages are checked the same way as the
        // table's.
        ChangeSet read;
        CsvLoad load = ReadChangeSetCsv(csv, "c.csv", read);
        load.problems.insert(load.problems.end(), load.notes.begin(), load.notes.end());
        return load.problems;
    };
    auto edit_message = [](const std::string& argument) {
        ::Edit edit;  // the edit language's, not a cell's
        std::size_t wrong = 0;
        EditSyntaxError error;
        // The parse must fail. Its message is split into lines, each of which must be short.
        EXPECT_FALSE(ParseEdit({argument}, nullptr, {{"damage", EditUse::kNumber, 0, 65535}}, edit, wrong, error));
        return Split(EditSyntaxMessage("weapons-dat: edit: ", argument, error), '\n');
    };
    // The golden file with one more column, `name`, and `cell` under it on
    // the first weapon line.
    auto with_column = [](const std::string& name, const std::string& cell) {
        std::vector<std::string> lines = Split(Golden(), '\n');
        lines[0] += "," + name;
        for (std::size_t line = 1; line < lines.size(); ++line) lines[line] += "," + (line == 1 ? cell : "");
        return Joined(lines);
    };
    // The change-set columns in the order the cases below write them.
    const std::string change_header = "row,weapon,column,from,to";
    const struct {
        const char* what;
        std::vector<std::string> messages;  // an edit's: its lines
        std::size_t count;                  // of messages
        std::size_t lines;                  // how many of them say the length
        const char* length;
    } cases[] = {
        {"a number cell", loaded(Edited({{2, "damage", huge}})), 1, 1, "(1000000 characters)"},
        {"a name of two-byte characters", loaded(Edited({{2, "name", accents}})), 1, 1, "(1000000 characters)"},
        {"a column name in the header, and a bad field under it", loaded(with_column(huge, bad_field)), 2, 2,
         "(1000000 characters)"},
        {"a change set's column", changes(change_header + "\n3,x," + huge + ",1,2\n"), 1, 1, "(1000000 characters)"},
        {"a change set's value", changes(change_header + "\n3,x,damage," + big_number + ",2\n"), 1, 1,
         "(1000000 characters)"},
        {"a change set's header, and a bad field under it",
         changes(change_header + "," + huge + "\n3,x,damage,1,2," + bad_field + "\n"), 2, 2, "(1000000 characters)"},
        {"an edit argument, the mistake in what is shown", edit_message("damage=" + huge), 3, 1,
         "(1000007 characters)"},
        {"an edit argument, the mistake past what is shown", edit_message("damage=1" + std::string(1000000, ' ') + "2"),
         1, 1, "(1000009 characters)"},
    };
    // Every message stays under 300 bytes and is valid UTF-8, so a cut never splits a character.
    // `lines` says how many of them must state the length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.count, c.messages.size()) << Joined(c.messages);
        std::size_t saying = 0;
        for (const std::string& message : c.messages) {
            EXPECT_LT(message.size(), 300u) << message.substr(0, 300);
            EXPECT_EQ(std::string::npos, Utf8ErrorAt(message)) << message.substr(0, 300);
            // Counts the messages that hold the expected "(N characters)".
            saying += message.find(c.length) != std::string::npos;
        }
        EXPECT_EQ(c.lines, saying) << Joined(c.messages);
    }
}

// A line may have 1024 fields, as load's documentation says; past them the
// line is refused, never cut short without a word.
TEST_F(WeaponsDatCli, ALineHoldsAtMost1024Fields) {
    // The problem put on the last field that was kept, when a line has more fields than can be
    // read.
    const char kPastThem[] = "more than 1024 fields in one line: the rest are not read";
    // At the limit and one field past it.
    for (const std::size_t fields : {std::size_t{1024}, std::size_t{1025}}) {
        SCOPED_TRACE(std::to_string(fields) + " fields");
        const bool past = fields > 1024;
        std::vector<CsvRecord> records;
        // "a" and fields − 1 semicolons make exactly `fields` fields on the first line. "next"
        // after it shows the reader goes on to the next line. Returning true asks for further
        // records.
        ForEachCsvRecord("a" + std::string(fields - 1, ';') + "\nnext", ';', [&](const CsvRecord& record) {
            records.push_back(record);
            return true;
        });
        ASSERT_EQ(2u, records.size());
        // A line past the limit keeps 1024 fields, not 1025.
        ASSERT_EQ(std::min<std::size_t>(fields, 1024), records[0].size());
        // Every field but the last must be free of problems; only the last may carry the limit's
        // message.
        for (std::size_t i = 0; i + 1 < records[0].size(); ++i) EXPECT_EQ("", records[0][i].problem) << i;
        // The message is on the last field kept, so the line isn't cut short without a word.
        EXPECT_EQ(past ? kPastThem : "", records[0].back().problem);
        EXPECT_EQ("next", records[1][0].text);

        // The golden file with columns of nothing added up to `fields`.
        const std::size_t more = fields - Columns().size();
        std::string names;
        for (std::size_t i = 0; i < more; ++i) names += ",x" + std::to_string(i);
        const std::string csv = MapCells([&](int line, const std::string& column, std::string cell) {
            if (column == "name_bytes") cell += line == 1 ? names : std::string(more, ',');
            return cell;
        });
        Table table;
        const CsvLoad load = LoadTableCsv(csv, "in.csv", table);
        if (past) {
            // A header past the limit is refused at column #1024, with nothing else said.
            EXPECT_EQ(std::vector<std::string>{"in.csv:1: column #1024: " + std::string(kPastThem)}, load.problems);
        } else {
            EXPECT_TRUE(load.problems.empty()) << Joined(load.problems);
            // Within the limit the extra columns are ignored, and the table must equal the golden
            // file's own load.
            EXPECT_TRUE(LoadedTable(Golden()) == table);
        }
    }
}

// Every changed field is named on its own line, rows in order and, within a row, columns in table
// order.
TEST_F(WeaponsDatCli, DiffNamesEachChangedField) {
    const Image sample = CodecImage(SampleImage());
    // Copies `bytes` into a copy of the sample at offset `at`, leaving the sample itself
    // unchanged.
    auto edited = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
        Image image = sample;
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        return image;
    };
    // Record offsets of the two rows the cases change.
    const std::size_t row3 = RecordAt(3), row25 = RecordAt(25);
    const struct {
        const char* what;
        Image b;
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing", sample, {}},
        {"a stat", edited(row3 + kStatAt + 3 * kStatSize, {0xE8, 0x03}), {"row 3 \"Gun D21\": damage 10524 -> 1000"}},
        {"the ID, signed", edited(row25 + kIdAt, {0x80, 0xFF, 0xFF, 0xFF}), {"row 25 \"Gun Z175\": id 110 -> -128"}},
        {"a byte value and a stat of one row",
         [&] {
             // 255 into val14. Then the low byte of stat 0, range, is zeroed: 7593 is 0x1DA9,
             // which becomes 0x1D00 = 7424.
             Image image = edited(row3 + kBytesAt + 14, {255});
             image[row3 + kStatAt] = 0;
             return image;
         }(),
         {"row 3 \"Gun D21\": range 7593 -> 7424", "row 3 \"Gun D21\": val14 135 -> 255"}},
        {"a longer name over the stored bytes",
         edited(row3 + kNameAt + 7, {'!', 0}),
         {"row 3 \"Gun D21\": name \"Gun D21\" -> \"Gun D21!\""}},
        {"a stored byte after the name",
         edited(row3 + kNameAt + 15, {'x'}),
         {"row 3 \"Gun D21\": name_bytes 47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 64 -> "
          "47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 78"}},
        {"a name and a stored byte after both",
         edited(row3 + kNameAt + 3, {0, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'}),
         {"row 3 \"Gun D21\": name \"Gun D21\" -> \"Gun\"",
          "row 3 \"Gun D21\": name_bytes 47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 64 -> "
          "47 75 6E 00 78 78 78 78 78 78 78 78 64 64 64 64"}},
        {"a stored byte and a byte value of one row, then the next row",
         [&] {
             // A stored byte of row 3, then val0 of row 3, then id of row 4. The expected order
             // puts val0 before name_bytes and row 4 last.
             Image image = edited(row3 + kNameAt + 15, {'x'});
             image[row3 + kBytesAt] = 0;
             image[RecordAt(4) + kIdAt] = 0;
             return image;
         }(),
         {"row 3 \"Gun D21\": val0 129 -> 0",
          "row 3 \"Gun D21\": name_bytes 47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 64 -> "
          "47 75 6E 20 44 32 31 00 64 64 64 64 64 64 64 78",
          "row 4 \"SixteenCharsLong\": id -16 -> 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both images are decoded, so the diff compares tables, not bytes.
        EXPECT_EQ(Joined(c.lines), Joined(DiffLines(DecodedTable(sample.data()), DecodedTable(c.b.data()))));
    }
}

// Any change the codec keeps shows in the diff, and nothing else does.
TEST_F(WeaponsDatCli, DiffIsEmptyExactlyWhenTheCodecKeepsTheSameImage) {
    // Fixed seed, so the 500 rounds are the same on every run.
    std::mt19937 random(90);
    std::uniform_int_distribution<int> any_byte(0, 255);
    // Offsets anywhere in the image, the header included.
    std::uniform_int_distribution<std::size_t> any_offset(0, kImageSize - 1);
    for (int round = 0; round < 500; ++round) {
        Image a(kImageSize);
        for (unsigned char& b : a) b = static_cast<unsigned char>(any_byte(random));
        a[kHeaderTagAt] = kHeaderTag;
        a[kHeaderCountAt] = kWeaponCount;
        Image b = a;
        // Flips 1 to 3 bits, all at the same bit position (round % 8), at random offsets. Two
        // flips at one offset cancel, so some rounds leave the image the same.
        for (int flips = round % 3; flips >= 0; --flips) b[any_offset(random)] ^= 1 << (round % 8);
        // Header bytes are put back after the flips, so both images stay valid and decodable.
        b[kHeaderTagAt] = kHeaderTag;
        b[kHeaderCountAt] = kWeaponCount;
        // Two images are the same for the codec when their encodings are equal, which ignores
        // changes to bytes the codec doesn't keep.
        const bool same = CodecImage(a) == CodecImage(b);
        EXPECT_EQ(same, DiffLines(DecodedTable(a.data()), DecodedTable(b.data())).empty()) << "round " << round;
    }
}

TEST_F(WeaponsDatCli, CheckGivesEveryReasonAndAgreesWithTheCodec) {
    Image blank = BlankImage();
    // Resizes a blank image, which cuts it or pads it, and sets one byte only if it lies within
    // the new length.
    auto with = [&](std::size_t length, std::size_t at, unsigned char value) {
        Image image = blank;
        image.resize(length);
        if (at < length) image[at] = value;
        return image;
    };
    const struct {
        Image image;
        std::vector<std::string> reasons;
    } cases[] = {
        {blank, {}},
        {with(kImageSize + 70, kImageSize, 0xAB), {}},
        {with(kImageSize, kHeaderSize - 1, 9), {}},
        {with(kImageSize - 1, 0, kHeaderTag), {"too short: 1329 bytes, expected at least 1330"}},
        {{}, {"too short: 0 bytes, expected at least 1330"}},
        {with(1, 0, 7), {"too short: 1 byte, expected at least 1330", "header byte 0 is 7, expected 4"}},
        {with(kImageSize, 0, 0), {"header byte 0 is 0, expected 4"}},
        {with(kImageSize, 2, 25), {"header byte 2 is 25, expected 26"}},
        {with(3, 2, 255), {"too short: 3 bytes, expected at least 1330", "header byte 2 is 255, expected 26"}},
        {{26, 0, 4, 0},
         {"too short: 4 bytes, expected at least 1330", "header byte 0 is 26, expected 4",
          "header byte 2 is 4, expected 26"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.reasons));
        // Every reason, in order, as one joined text.
        EXPECT_EQ(Joined(c.reasons), Joined(ImageProblems(c.image.data(), c.image.size())));
        // The yes-or-no check must agree with the list of reasons: valid exactly when there are
        // none.
        EXPECT_EQ(c.reasons.empty(), IsValidWeaponsImage(c.image.data(), c.image.size()));
    }
}

// Only a console of its own, both streams on it and no arguments: a
// double-click in Explorer. Each other case changes one of those.
TEST(WeaponsDatDoubleClick, WaitsForEnterOnlyWhenStartedFromExplorer) {
    // ConsoleFacts is filled in by position. Each row after the first differs from the Explorer
    // row in one field, and only the Explorer row waits.
    const struct {
        const char* where;
        ConsoleFacts facts;
        bool waits;
    } cases[] = {
        {"Explorer", {1, true, true, true, false}, true},
        {"a Command Prompt", {2, true, true, true, false}, false},
        {"a batch file in a Command Prompt", {3, true, true, true, false}, false},
        {"Explorer, a file dropped on it", {1, true, true, false, false}, false},
        {"a pipe into it", {1, false, true, true, false}, false},
        {"its output to a pipe", {1, true, false, true, false}, false},
        {"no console (a service, a GUI's child)", {0, false, false, true, false}, false},
        {"Wine from a terminal", {1, true, true, true, true}, false},
    };
    // Each case's label is printed with its failure.
    for (const auto& c : cases) EXPECT_EQ(c.waits, WaitsForEnter(c.facts)) << c.where;
}

}  // namespace
