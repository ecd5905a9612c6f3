// The editor driven through WinMain's pieces and WndProc on the headless
// window system. Expected layouts are the documented ones (the tests' own
// documented_layout.h), not taken from the editor's constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "documented_layout.h"
#include "headless.h"
#include "main_window.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

const auto kInstance = reinterpret_cast<HINSTANCE>(0x400000);

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        ClearTable();
        ASSERT_TRUE(RegisterMainClass(kInstance));
        window = CreateMainWindow(kInstance);
        ASSERT_NE(window, nullptr);
        dir = ScratchDir();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Cell(int id) { return headless::WindowOf(headless::ChildWithId(window, id)).text; }
    void Type(int id, const std::string& text) { headless::TypeInto(headless::ChildWithId(window, id), text); }
    // Key by key over the cell's text, or, holding a tab, which no key
    // puts into a cell, pasted over it.
    void Enter(int id, const std::string& text) {
        if (text.find('\t') != std::string::npos)
            Type(id, text);
        else
            headless::TypeKeys(headless::ChildWithId(window, id), text);
    }
    LRESULT Command(int id) { return WndProc(window, WM_COMMAND, static_cast<WPARAM>(id), 0); }

    // Every cell against its expected text, each wrong one named.
    void ExpectGrid(const std::map<int, std::string>& cells) {
        for (const auto& [id, text] : cells) EXPECT_EQ(Cell(id), text) << "cell " << id;
    }

    void OpenFile(const Image& bytes) {
        WriteBytes(dir / "Weapons.dat", bytes);
        headless::QueueDialogAnswer((dir / "Weapons.dat").string());
        Command(menu::kOpen);
    }
    Image SaveFile() {
        headless::QueueDialogAnswer((dir / "out.dat").string());
        Command(menu::kSave);
        return ReadBytes(dir / "out.dat");
    }

    HWND window = nullptr;
    fs::path dir;
};

TEST_F(Editor, ClassAndWindowAreAsDocumented) {
    const headless::RegisteredClass* c = headless::ClassNamed("WeaponsDat");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fields.style, 0u);
    EXPECT_EQ(c->fields.lpfnWndProc, &WndProc);
    EXPECT_EQ(c->fields.cbClsExtra, 0);
    EXPECT_EQ(c->fields.cbWndExtra, 0);
    EXPECT_EQ(c->fields.hInstance, kInstance);
    EXPECT_EQ(c->fields.hIcon, headless::StockApplicationIcon());
    EXPECT_EQ(c->fields.hCursor, nullptr);
    EXPECT_EQ(headless::BrushColour(c->fields.hbrBackground), 0xC0C0C0u);
    EXPECT_EQ(c->fields.lpszMenuName, nullptr);

    const std::vector<std::string>& calls = headless::Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"CreateSolidBrush", "LoadIconA", "RegisterClassA"}));

    const headless::Window& w = headless::WindowOf(window);
    EXPECT_EQ(w.class_name, "WeaponsDat");
    EXPECT_EQ(w.text, "Vantrell - Weapons.dat - Editor");
    EXPECT_EQ(w.style, 0x00CF0000u);  // WS_OVERLAPPEDWINDOW
    EXPECT_EQ(w.ex_style, 0u);
    EXPECT_EQ(std::vector<int>({w.x, w.y, w.width, w.height}), std::vector<int>({100, 10, 1030, 725}));
    EXPECT_EQ(w.parent, nullptr);
    EXPECT_EQ(w.instance, kInstance);
}

TEST_F(Editor, MenuBarHasFileThenHelpInMenuOrder) {
    const headless::Menu& bar = headless::MenuOf(headless::WindowOf(window).menu);
    ASSERT_EQ(bar.items.size(), 2u);
    const struct {
        const char* title;
        std::vector<headless::MenuItem> items;
    } expected[2] = {
        {"&File",
         {{0, menu::kOpen, "&Open"},
          {0, menu::kSave, "&Save"},
          {0x800, menu::kSeparator, ""},
          {0, menu::kExit, "E&xit"}}},
        {"&Help", {{0, menu::kAbbreviations, "A&bbreviations"}, {0, menu::kAbout, "&About"}}},
    };
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(expected[p].title);
        EXPECT_EQ(bar.items[p].flags, 0x10u);  // MF_POPUP
        EXPECT_EQ(bar.items[p].text, expected[p].title);
        const headless::Menu& popup = headless::MenuOf(reinterpret_cast<HMENU>(bar.items[p].id_or_popup));
        EXPECT_TRUE(popup.popup);
        ASSERT_EQ(popup.items.size(), expected[p].items.size());
        for (std::size_t n = 0; n < popup.items.size(); ++n) {
            EXPECT_EQ(popup.items[n].flags, expected[p].items[n].flags) << n;
            EXPECT_EQ(popup.items[n].id_or_popup, expected[p].items[n].id_or_popup) << n;
            EXPECT_EQ(popup.items[n].text, expected[p].items[n].text) << n;
        }
    }
}

struct Expected {
    int id, x, y, width;
    DWORD style;
    const char* text;
};

// All 665 cells in creation order: header strip, row blocks, byte cells;
// the data cells scroll their text (ES_AUTOHSCROLL).
std::vector<Expected> DocumentedGrid() {
    std::vector<Expected> cells;
    for (const auto& h : grid::kHeaderStrip) cells.push_back({0, h.x, grid::kHeaderY, h.width, 0x58000000, h.caption});
    for (int i = 0; i < dat::kWeapons; ++i)
        for (int col = 0; col < grid::kColumns; ++col)
            cells.push_back({grid::RowCell(i, col), grid::kHeaderStrip[col].x, grid::RowY(i),
                             grid::kHeaderStrip[col].width, 0x50000080, ""});
    for (int i = 0; i < dat::kWeapons; ++i)
        for (int j = 0; j < dat::kBytes; ++j)
            cells.push_back({grid::ByteCell(i, j), grid::kByteX[j], grid::RowY(i), grid::kByteWidth, 0x50000080, ""});
    return cells;
}

TEST_F(Editor, GridHas665CellsWhereDocumentedAllInOneFont) {
    const std::vector<HWND>& children = headless::WindowOf(window).children;
    const std::vector<std::string>& calls = headless::Calls();
    ASSERT_EQ(std::count(calls.begin(), calls.end(), "CreateFontA"), 1);
    HFONT font = headless::WindowOf(children.at(0)).font;
    ASSERT_NE(font, nullptr);
    const headless::Font& f = headless::FontOf(font);
    EXPECT_FALSE(f.deleted);
    EXPECT_EQ(f.face, "Tahoma");
    EXPECT_EQ(f.height, -10);
    std::vector<Expected> expected = DocumentedGrid();
    ASSERT_EQ(children.size(), 665u);
    ASSERT_EQ(expected.size(), 665u);
    int right = 0, bottom = 0;
    for (std::size_t n = 0; n < children.size(); ++n) {
        const headless::Window& c = headless::WindowOf(children[n]);
        const Expected& e = expected[n];
        SCOPED_TRACE("cell " + std::to_string(n) + " id " + std::to_string(e.id));
        EXPECT_EQ(c.class_name, "edit");
        EXPECT_EQ(c.ex_style, 0x200u);
        EXPECT_EQ(c.style, e.style);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.width, e.width);
        EXPECT_EQ(c.height, grid::kCellHeight);
        EXPECT_EQ(c.parent, window);
        EXPECT_EQ(c.instance, kInstance);
        EXPECT_EQ(c.font, font);
        EXPECT_EQ(std::vector<int>({c.left_margin, c.right_margin}), std::vector<int>({1, 1}));
        right = std::max(right, c.x + c.width);
        bottom = std::max(bottom, c.y + c.height);
    }
    EXPECT_EQ(right, 1015);
    EXPECT_EQ(bottom, 675);
}

TEST_F(Editor, MenuIsBuiltBeforeTheGrid) {
    const std::vector<std::string>& calls = headless::Calls();
    auto first_cell = std::find(calls.begin() + 4, calls.end(), "CreateWindowExA");  // past the main window's
    auto set_menu = std::find(calls.begin(), calls.end(), "SetMenu");
    EXPECT_LT(set_menu, first_cell);
}

// A file with a value of its own in every field of every row, typed from
// the documented layout, and the text each of the 650 cells should then show,
// by cell id.
struct GridFixture {
    Image image = BlankImage();
    std::map<int, std::string> cells;
};

GridFixture VariedFixture() {
    GridFixture f;
    for (int i = 0; i < 26; ++i) {
        unsigned char* r = &f.image[dat::Record(i)];
        // IDs of both signs, whose upper bytes are zero, junk, or follow the
        // sign as stored; row 3's C8 00 00 00 shows as -56.
        int id = i == 3 ? -56 : i * 9 - 128;
        unsigned char sign = id < 0 ? 0xFF : 0x00;
        const unsigned char upper[3][3] = {{0, 0, 0}, {0x12, 0x34, 0x56}, {sign, sign, sign}};
        r[0] = static_cast<unsigned char>(id & 0xFF);
        std::memcpy(r + 1, upper[i % 3], 3);
        f.cells[grid::IdCell(i)] = std::to_string(id);
        // Short names with junk after the NUL, and one that fills all 16 bytes.
        std::string name = i == 4 ? "ABCDEFGHIJKLMNOP" : "Gun " + std::to_string(i * 7);
        std::memset(r + dat::kNameAt, 'a' + i, 16);
        std::memcpy(r + dat::kNameAt, name.c_str(), std::min<std::size_t>(name.size() + 1, 16));
        f.cells[grid::NameCell(i)] = name;
        for (int k = 0; k < 8; ++k) {
            int stat = i == 5 && k == 0 ? 65535 : (i * 2531 + k * 977) % 65536;
            r[dat::kStatAt + 2 * k] = static_cast<unsigned char>(stat & 0xFF);
            r[dat::kStatAt + 2 * k + 1] = static_cast<unsigned char>(stat >> 8);
            f.cells[grid::StatCell(i, k)] = std::to_string(stat);
        }
        for (int j = 0; j < 15; ++j) {
            int value = i == 6 && j == 14 ? 255 : (i * 15 + j) * 37 % 256;
            r[dat::kBytesAt + j] = static_cast<unsigned char>(value);
            f.cells[grid::ByteCell(i, j)] = std::to_string(value);
        }
    }
    return f;
}

TEST_F(Editor, OpenFillsEveryCellOfEveryRowFromTheFile) {
    GridFixture fixture = VariedFixture();
    ASSERT_EQ(fixture.cells.size(), 650u);
    OpenFile(fixture.image);
    EXPECT_TRUE(headless::Boxes().empty());
    ExpectGrid(fixture.cells);
}

TEST_F(Editor, StartsWithAnEmptyGridAndAZeroTable) {
    for (HWND cell : headless::WindowOf(window).children) {
        const headless::Window& c = headless::WindowOf(cell);
        if (c.id != 0) {
            EXPECT_EQ(c.text, "") << c.id;
        }
    }
    EXPECT_TRUE(SameImage(BlankImage(), EncodeTable()));
}

TEST_F(Editor, SaveWritesWhatTheGridHolds) {
    Image loaded = BlankImage();
    std::memcpy(&loaded[dat::NameAt(2)],
                "Axe\0"
                "0123456789AB",
                16);
    OpenFile(loaded);

    Type(grid::IdCell(0), "-5");                  // row 0 ID
    Type(grid::StatCell(0, 0), " 65535 ");        // row 0 range: spaces around it
    Type(grid::StatCell(0, 1), "");               // row 0 unkn0: empty
    Type(grid::StatCell(0, 2), "-0");             // row 0 ammo
    Type(grid::StatCell(0, 3), "007");            // row 0 damage
    Type(grid::NameCell(2), "Flamethrower");      // row 2: 12 letters over "Axe" and its tail
    Type(grid::NameCell(1), "ABCDEFGHIJKLMNOP");  // row 1: 16 letters, no room for a NUL
    Type(grid::ByteCell(25, 14), "255");          // last byte cell
    Image file = SaveFile();

    Image expected = BlankImage();
    std::memcpy(&expected[dat::IdAt(0)], "\xFB\xFF\xFF\xFF", 4);
    expected[dat::StatAt(0, 0)] = expected[dat::StatAt(0, 0) + 1] = 0xFF;  // range 65535
    expected[dat::StatAt(0, 3)] = 7;                                       // damage
    std::memcpy(&expected[dat::NameAt(1)], "ABCDEFGHIJKLMNOP", 16);
    std::memcpy(&expected[dat::NameAt(2)],
                "Flamethrower\0"
                "9AB",
                16);
    expected[dat::ByteAt(25, 14)] = 0xFF;
    EXPECT_TRUE(SameImage(expected, file));

    EXPECT_EQ(val_range[0], 65535);
    EXPECT_EQ(val_ammo[0], 0);
    EXPECT_EQ(val_damage[0], 7);
    EXPECT_EQ(val_val[15 * 25 + 14], 255);
}

// Each field's whole range saves, signs, blanks and all, typed key by key;
// the bytes are typed from the documented record layout.
TEST_F(Editor, SaveTakesEveryValueEachFieldHolds) {
    const struct {
        int cell;
        const char* typed;
        std::size_t at;  // in the image
        std::vector<unsigned char> bytes;
    } cases[] = {
        {grid::IdCell(0), "-128", dat::IdAt(0), {0x80, 0xFF, 0xFF, 0xFF}},
        {grid::IdCell(1), "127", dat::IdAt(1), {0x7F, 0, 0, 0}},
        {grid::IdCell(2), "  -1", dat::IdAt(2), {0xFF, 0xFF, 0xFF, 0xFF}},
        {grid::IdCell(3), "-0", dat::IdAt(3), {0, 0, 0, 0}},
        {grid::IdCell(4), "+7", dat::IdAt(4), {7, 0, 0, 0}},
        {grid::IdCell(5), "\t+127 ", dat::IdAt(5), {0x7F, 0, 0, 0}},
        {grid::IdCell(6), "\t-128\t", dat::IdAt(6), {0x80, 0xFF, 0xFF, 0xFF}},
        {grid::StatCell(0, 0), "65535", dat::StatAt(0, 0), {0xFF, 0xFF}},
        {grid::StatCell(0, 7), "0000000000000000000000000000000065535", dat::StatAt(0, 7), {0xFF, 0xFF}},
        {grid::StatCell(1, 0), "256 ", dat::StatAt(1, 0), {0x00, 0x01}},
        {grid::StatCell(1, 1), "   ", dat::StatAt(1, 1), {0, 0}},
        {grid::ByteCell(0, 0), "255", dat::ByteAt(0, 0), {0xFF}},
        {grid::ByteCell(0, 14), " 0 ", dat::ByteAt(0, 14), {0}},
        {grid::ByteCell(1, 0), "", dat::ByteAt(1, 0), {0}},
        {grid::ByteCell(1, 1), " \t+255\t ", dat::ByteAt(1, 1), {0xFF}},
        {grid::ByteCell(1, 2), "\t\t", dat::ByteAt(1, 2), {0}},
    };
    Image loaded = BlankImage();
    for (const auto& c : cases) std::memset(&loaded[c.at], 0x11, c.bytes.size());
    OpenFile(loaded);
    Image expected = loaded;
    for (const auto& c : cases) {
        Enter(c.cell, c.typed);
        ASSERT_EQ(Cell(c.cell), c.typed);
        std::memcpy(&expected[c.at], c.bytes.data(), c.bytes.size());
    }
    EXPECT_TRUE(SameImage(expected, SaveFile()));
    EXPECT_TRUE(headless::Boxes().empty());
}

// Each stat's cell, under its caption, saves into that stat's bytes: a value
// of its own typed into each.
TEST_F(Editor, EachStatCellSavesIntoItsOwnStat) {
    auto value = [](int k) { return 1001 + 256 * k; };
    for (int k = 0; k < dat::kStats; ++k) Type(grid::StatCell(2, k), std::to_string(value(k)));
    const Image file = SaveFile();
    for (int k = 0; k < dat::kStats; ++k)
        EXPECT_EQ(file.at(dat::StatAt(2, k)) | file.at(dat::StatAt(2, k) + 1) << 8, value(k))
            << grid::kHeaderStrip[grid::kFirstStatColumn + k].caption << " (stat " << k << ")";
}

// Save's refusal of a value the file can't hold: an Error box owned by the
// window, naming the weapon by its row and its name as typed, the column by
// weapons-dat's name and the text as typed; no dialog, nothing written, the
// table as it was, and the cell focused with its text selected.
TEST_F(Editor, SaveRefusesAValueTheFileCantHoldAndFocusesItsCell) {
    GridFixture fixture = VariedFixture();
    OpenFile(fixture.image);
    Type(grid::NameCell(3), "Gun D21");  // row 3's name
    const Image table = EncodeTable();
    const std::string id = R"(row 3 "Gun D21": id: ")";
    const std::string damage = R"(row 3 "Gun D21": damage: ")";
    const std::string stats = R"(" is not a whole number from 0 to 65535.)";
    const std::string bytes = R"(" is not a whole number from 0 to 255.)";
    const struct {
        int cell;
        const char* typed;
        std::string message;
    } cases[] = {
        {grid::IdCell(3), "200", id + R"(200" is not a whole number from -128 to 127.)"},
        {grid::IdCell(3), "-129", id + R"(-129" is not a whole number from -128 to 127.)"},
        {grid::IdCell(3), "+128", id + R"(+128" is not a whole number from -128 to 127.)"},
        {grid::IdCell(3), "+-5", id + R"(+-5" is not a whole number from -128 to 127.)"},
        {grid::StatCell(3, 3), "70000", damage + "70000" + stats},
        {grid::StatCell(3, 3), "65536", damage + "65536" + stats},
        {grid::StatCell(3, 3), "-5", damage + "-5" + stats},
        {grid::StatCell(3, 3), " 70000 ", damage + " 70000 " + stats},
        {grid::StatCell(3, 3), "18446744073709551621", damage + "18446744073709551621" + stats},  // 2^64 + 5
        {grid::StatCell(3, 3), "-", damage + "-" + stats},
        {grid::StatCell(3, 3), "- 5", damage + "- 5" + stats},
        {grid::StatCell(3, 3), "5 5", damage + "5 5" + stats},
        {grid::StatCell(3, 3), "5\t5", damage + "5\t5\" holds a tab, and is not a whole number from 0 to 65535."},
        {grid::ByteCell(3, 2), "\t1\t2",
         R"(row 3 "Gun D21": val2: ")"
         "\t1\t2\" holds a tab, and is not a whole number from 0 to 255."},
        {grid::StatCell(3, 3), "1e2", damage + "1e2" + stats},
        {grid::StatCell(3, 3), "0x10", damage + "0x10" + stats},
        {grid::ByteCell(3, 0), "256", R"(row 3 "Gun D21": val0: "256)" + bytes},
        {grid::ByteCell(3, 14), "12abc", R"(row 3 "Gun D21": val14: "12abc)" + bytes},
        {grid::ByteCell(3, 7), "-1", R"(row 3 "Gun D21": val7: "-1)" + bytes},
    };
    HWND elsewhere = headless::ChildWithId(window, grid::NameCell(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        HWND cell = headless::ChildWithId(window, c.cell);
        const std::string loaded = Cell(c.cell);
        Enter(c.cell, c.typed);
        SetFocus(elsewhere);  // typing in another cell before the Save
        const std::size_t boxes = headless::Boxes().size();
        Command(menu::kSave);
        ASSERT_EQ(headless::Boxes().size(), boxes + 1);
        const headless::Box& box = headless::Boxes().back();
        EXPECT_EQ(box.owner, window);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.style, 0x30u);  // MB_ICONWARNING | MB_OK
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(headless::DialogRequests().size(), 1u);  // the Open's only
        EXPECT_TRUE(SameImage(table, EncodeTable()));
        EXPECT_EQ(GetFocus(), cell);
        const headless::Window& w = headless::WindowOf(cell);
        EXPECT_EQ(std::vector<int>({w.selection_start, w.selection_end}),
                  std::vector<int>({0, static_cast<int>(std::strlen(c.typed))}));
        EXPECT_EQ(Cell(c.cell), c.typed);
        Type(c.cell, loaded);
    }
    EXPECT_FALSE(fs::exists(dir / "out.dat"));

    // Once the value fits, Save goes ahead as ever.
    Type(grid::StatCell(3, 3), "65535");
    Image expected = fixture.image;
    expected[1] = expected[3] = 0;
    for (int i = 0; i < 26; ++i) std::memset(&expected[dat::IdAt(i) + 1], expected[dat::IdAt(i)] & 0x80 ? 0xFF : 0, 3);
    std::memcpy(&expected[dat::NameAt(3)], "Gun D21", 8);
    expected[dat::StatAt(3, 3)] = expected[dat::StatAt(3, 3) + 1] = 0xFF;
    const std::size_t boxes = headless::Boxes().size();
    EXPECT_TRUE(SameImage(expected, SaveFile()));
    EXPECT_EQ(headless::Boxes().size(), boxes);
}

// The first bad cell is named, row by row in weapons-dat's column order (id,
// name, the stats, val0..val14), whatever else is wrong; each Save after a
// fix names the next.
TEST_F(Editor, SaveNamesTheFirstBadCellInWeaponsDatsOrder) {
    Type(grid::NameCell(4), R"(The "Big" One, Mk 2)");  // row 4's name, longer than a name holds
    Type(grid::ByteCell(4, 0), "256");                  // row 4 val0
    Type(grid::StatCell(4, 7), "70000");                // row 4 recover
    Type(grid::IdCell(5), "200");                       // row 5 id
    Type(grid::IdCell(4), "x");                         // row 4 id
    const struct {
        int fixed;  // the cell retyped after this Save
        const char* message;
    } saves[] = {
        {grid::IdCell(4), R"(row 4 "The "Big" One, Mk 2": id: "x" is not a whole number from -128 to 127.)"},
        {grid::NameCell(4),
         R"(row 4 "The "Big" One, Mk 2": name: 19 bytes in this system's code page are more than the 16 the file holds.)"},
        {grid::StatCell(4, 7), R"(row 4 "The "Big" One 2": recover: "70000" is not a whole number from 0 to 65535.)"},
        {grid::ByteCell(4, 0), R"(row 4 "The "Big" One 2": val0: "256" is not a whole number from 0 to 255.)"},
        {grid::IdCell(5), R"(row 5 "": id: "200" is not a whole number from -128 to 127.)"},
    };
    for (const auto& save : saves) {
        Command(menu::kSave);
        ASSERT_FALSE(headless::Boxes().empty());
        EXPECT_EQ(headless::Boxes().back().text, save.message);
        EXPECT_EQ(GetFocus(), headless::ChildWithId(window, save.fixed));
        Type(save.fixed, save.fixed == grid::NameCell(4) ? R"(The "Big" One 2)" : "1");
    }
    EXPECT_EQ(headless::Boxes().size(), std::size(saves));
    EXPECT_TRUE(headless::DialogRequests().empty());
    Command(menu::kSave);
    EXPECT_EQ(headless::Boxes().size(), std::size(saves));
    EXPECT_EQ(headless::DialogRequests().size(), 1u);
}

// A name longer than its 16 bytes stops the Save as an out-of-range number
// does: an Error box naming the row, the weapon and the length, nothing
// written, the table as it was and the name cell focused, its text
// selected. With its last character taken back it saves whole.
TEST_F(Editor, SaveRefusesANameLongerThanItsBytesAndFocusesItsCell) {
    OpenFile(BlankImage());
    const Image table = EncodeTable();
    HWND cell = headless::ChildWithId(window, grid::NameCell(6));
    const std::string typed = "Plasma Rifle Mk2X";
    Enter(grid::NameCell(6), typed);
    SetFocus(headless::ChildWithId(window, grid::IdCell(0)));
    Command(menu::kSave);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    const headless::Box& box = headless::Boxes()[0];
    EXPECT_EQ(box.owner, window);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.style, 0x30u);  // MB_ICONWARNING | MB_OK
    EXPECT_EQ(
        box.text,
        R"(row 6 "Plasma Rifle Mk2X": name: 17 bytes in this system's code page are more than the 16 the file holds.)");
    EXPECT_EQ(headless::DialogRequests().size(), 1u);  // the Open's only
    EXPECT_TRUE(SameImage(table, EncodeTable()));
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
    EXPECT_EQ(GetFocus(), cell);
    const headless::Window& w = headless::WindowOf(cell);
    EXPECT_EQ(std::vector<int>({w.selection_start, w.selection_end}), std::vector<int>({0, 17}));

    SendMessageA(cell, EM_SETSEL, 17, 17);  // End
    SendMessageA(cell, WM_CHAR, VK_BACK, 1);
    ASSERT_EQ(Cell(grid::NameCell(6)), "Plasma Rifle Mk2");
    Image expected = BlankImage();
    std::memcpy(&expected[dat::NameAt(6)], "Plasma Rifle Mk2", 16);
    EXPECT_TRUE(SameImage(expected, SaveFile()));
    EXPECT_EQ(headless::Boxes().size(), 1u);
}

// A text too long for a box's message is cut at 1024 characters, the cell
// named first.
TEST_F(Editor, SaveCutsTheRefusalOfAVeryLongTextShort) {
    const std::string typed(5000, '9');
    Type(grid::StatCell(0, 0), typed);
    Command(menu::kSave);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, (R"(row 0 "": range: ")" + typed).substr(0, 1024));
    EXPECT_EQ(GetFocus(), headless::ChildWithId(window, grid::StatCell(0, 0)));
}

// As in a dialog: the cell that had the focus when another window became
// active has it again once this one is; until a cell has had it, the
// window itself takes it.
TEST_F(Editor, TheFocusedCellHasTheFocusAgainAfterAnotherWindowWasActive) {
    headless::Activate(window);
    EXPECT_EQ(GetFocus(), window);
    HWND cell = headless::ChildWithId(window, grid::StatCell(3, 3));
    SetFocus(cell);               // a click into it
    headless::Activate(nullptr);  // another program's window
    EXPECT_EQ(GetFocus(), nullptr);
    headless::Activate(window);
    EXPECT_EQ(GetFocus(), cell);

    // A restore from the taskbar sets the focus to the window itself, which
    // hands it on.
    headless::Activate(nullptr);
    SetFocus(window);
    EXPECT_EQ(GetFocus(), cell);

    // And once a dialog the window owns has closed.
    HWND other = headless::ChildWithId(window, grid::ByteCell(0, 0));
    SetFocus(other);
    headless::QueueDialogAnswer(std::nullopt);
    Command(menu::kOpen);
    EXPECT_EQ(GetFocus(), other);

    // Wine minimises a window and leaves it active: the cell is kept then.
    HWND third = headless::ChildWithId(window, grid::StatCell(9, 7));
    SetFocus(third);
    WndProc(window, WM_SIZE, SIZE_MINIMIZED, 0);
    SetFocus(window);
    EXPECT_EQ(GetFocus(), third);

    // A minimised window takes no focus when activated.
    SetFocus(nullptr);
    WndProc(window, WM_ACTIVATE, MAKELONG(WA_ACTIVE, TRUE), 0);
    EXPECT_EQ(GetFocus(), nullptr);
}

// A control of another top-level window (a dialog, a second window) is never
// taken for the cell to give back, though it may have the focus while the
// editor is minimised; its identifier is a cell's, to trap a lookup by
// identifier alone.
TEST_F(Editor, AnotherWindowsControlIsNeverTakenForTheFocusedCell) {
    WNDCLASSA other_class = {};
    other_class.lpfnWndProc = DefWindowProcA;
    other_class.lpszClassName = "Other";
    ASSERT_NE(RegisterClassA(&other_class), 0);
    HWND other =
        CreateWindowExA(0, "Other", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, kInstance, nullptr);
    HWND foreign = CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, other,
                                   reinterpret_cast<HMENU>(grid::StatCell(3, 3)), kInstance, nullptr);
    ASSERT_NE(foreign, nullptr);
    HWND cell = headless::ChildWithId(window, grid::StatCell(3, 3));
    const struct {
        const char* back;
        std::function<void()> come_back;
    } cases[] = {
        {"activated", [&] { headless::Activate(window); }},
        {"restored, the focus set to the window", [&] { SetFocus(window); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back);
        headless::Activate(window);
        SetFocus(cell);     // a click into the cell
        SetFocus(foreign);  // then into the other window, which takes activation
        ASSERT_EQ(GetFocus(), foreign);
        WndProc(window, WM_SIZE, SIZE_MINIMIZED, 0);  // minimised while the other window has the focus
        c.come_back();
        EXPECT_EQ(GetFocus(), cell);
    }
}

// The cell a refused Save focused is the one given back after another
// window was active, even when the focus went nowhere in between, as an
// active window may have none.
TEST_F(Editor, TheCellARefusedSaveFocusedHasTheFocusAgainAfterAnotherWindowWasActive) {
    HWND clicked = headless::ChildWithId(window, grid::NameCell(0));
    HWND refused = headless::ChildWithId(window, grid::StatCell(3, 3));
    const struct {
        const char* away;
        std::function<void()> leave, come_back;
    } cases[] = {
        {"another program was active", [] { headless::Activate(nullptr); }, [&] { headless::Activate(window); }},
        {"the focus gone, then another program active",
         [] {
             SetFocus(nullptr);
             headless::Activate(nullptr);
         },
         [&] { headless::Activate(window); }},
        {"the focus gone, then minimised and restored",
         [&] {
             SetFocus(nullptr);
             WndProc(window, WM_SIZE, SIZE_MINIMIZED, 0);
         },
         [&] { SetFocus(window); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        headless::Activate(window);
        Type(grid::StatCell(3, 3), "70000");
        SetFocus(clicked);  // typing in another cell before the Save
        Command(menu::kSave);
        ASSERT_EQ(GetFocus(), refused);
        c.leave();
        c.come_back();
        EXPECT_EQ(GetFocus(), refused);
    }
}

TEST_F(Editor, SavingWithoutLoadingWritesTheGridAsZeros) {
    Type(grid::NameCell(0), "Gun");
    Image file = SaveFile();
    Image expected = BlankImage();
    std::memcpy(&expected[dat::NameAt(0)], "Gun", 3);
    EXPECT_TRUE(SameImage(expected, file));
}

// Open then Save changes only what saving documents: header bytes 1 and 3
// cleared, each ID's upper bytes following its sign. A name of all 16 bytes
// and the junk after shorter names' terminators come back as they were.
TEST_F(Editor, OpenThenSaveWritesTheFileBackButForItsNormalisations) {
    GridFixture fixture = VariedFixture();
    fixture.image[1] = 0x99;
    fixture.image[3] = 0x77;
    OpenFile(fixture.image);
    Image expected = fixture.image;
    expected[1] = expected[3] = 0;
    for (int i = 0; i < 26; ++i) {
        unsigned char* id = &expected[dat::IdAt(i)];
        std::memset(id + 1, id[0] & 0x80 ? 0xFF : 0x00, 3);
    }
    EXPECT_TRUE(SameImage(expected, SaveFile()));
    EXPECT_TRUE(headless::Boxes().empty());
}

// A name cell left as Open filled it saves the file's 16 bytes in every
// code page, though the page reads them as other characters than it writes
// (932 reads a lead byte without its trail as U+30FB, which it writes as
// two bytes); so does one typed over and given its text back.
TEST_F(Editor, OpenThenSaveKeepsTheFilesNamesInEveryCodePage) {
    Image image = BlankImage();
    // Each 16 bytes, NULs making up the shorter ones.
    const char names[][17] = {
        "\xF1 \xE9 \xFC \xDF \x80",     // "ñ é ü ß €" in 1252
        "\xCC\xE5\xF7\x98",             // "Меч" in 1251, and a byte it lacks
        "\x95\x90\x8A\xED",             // "武器" in 932
        "ABCDEFGHIJKLMNO\x82",          // a lead byte last
        "\x09tab\x00\xFF\xFE junk!!!",  // bytes past the NUL
    };
    for (int row = 0; row < 5; ++row) std::memcpy(&image[dat::NameAt(row)], names[row], 16);
    for (UINT code_page : {1252u, 1251u, 932u}) {
        SCOPED_TRACE(code_page);
        headless::SetCodePage(code_page);
        OpenFile(image);
        const std::string shown = Cell(grid::NameCell(2));
        Type(grid::NameCell(2), "x");
        headless::Paste(headless::ChildWithId(window, grid::NameCell(2)), shown);
        EXPECT_TRUE(SameImage(image, SaveFile()));
        EXPECT_TRUE(headless::Boxes().empty());
    }
}

// A typed or pasted name must be in the code page: Save names the first
// character it lacks by its code point and focuses the cell. A name's limit
// is its bytes in the code page; what fits saves as those bytes.
TEST_F(Editor, SaveTakesANameInTheCodePageAndNamesTheFirstCharacterOutsideIt) {
    const struct {
        UINT code_page;
        const char* pasted;   // UTF-8
        const char* message;  // null: saved as `stored`
        const char* stored;
    } cases[] = {
        {1252,
         "\xCE\xA9mega \xC5\x81\xC3\xB3"
         "d\xC5\xBA \xE2\x98\x86",  // "Ωmega Łódź ☆"
         "row 3: name: U+03A9 is not in this system's code page.", nullptr},
        {1252, "\xD0\x9C\xD0\xB5\xD1\x87", "row 3: name: U+041C is not in this system's code page.", nullptr},
        {1252, "Ab\xF0\x9F\x98\x80", "row 3: name: U+1F600 is not in this system's code page.", nullptr},
        {1252,
         "\xC3\x89p\xC3\xA9"
         "e\tX",
         nullptr,
         "\xC9p\xE9"
         "e\tX"},  // "Épée", a tab and X
        {1251, "\xD0\x9C\xD0\xB5\xD1\x87", nullptr, "\xCC\xE5\xF7"},
        {932,
         "\xC3\x89p\xC3\xA9"
         "e",
         "row 3: name: U+00C9 is not in this system's code page.", nullptr},
        {932, "\xE6\xAD\xA6\xE5\x99\xA8", nullptr, "\x95\x90\x8A\xED"},
        // Nine kanji: 18 bytes.
        {932,
         "\xE6\xAD\xA6\xE5\x99\xA8\xE6\xAD\xA6\xE5\x99\xA8\xE6\xAD\xA6\xE5\x99\xA8\xE6\xAD\xA6\xE5\x99\xA8\xE6"
         "\xAD\xA6",
         "row 3 \"\x95\x90\x8A\xED\x95\x90\x8A\xED\x95\x90\x8A\xED\x95\x90\x8A\xED\x95\x90\": name: 18 bytes in this "
         "system's code page are more than the 16 the file holds.",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        headless::SetCodePage(c.code_page);
        OpenFile(BlankImage());
        HWND cell = headless::ChildWithId(window, grid::NameCell(3));
        headless::Paste(cell, c.pasted);
        SetFocus(headless::ChildWithId(window, grid::IdCell(0)));
        const std::size_t boxes = headless::Boxes().size();
        if (!c.message) {
            Image expected = BlankImage();
            std::memcpy(&expected[dat::NameAt(3)], c.stored, std::strlen(c.stored) + 1);
            EXPECT_TRUE(SameImage(expected, SaveFile()));
            EXPECT_EQ(headless::Boxes().size(), boxes);
            continue;
        }
        const std::size_t dialogs = headless::DialogRequests().size();
        Command(menu::kSave);
        ASSERT_EQ(headless::Boxes().size(), boxes + 1);
        EXPECT_EQ(headless::Boxes().back().text, c.message);
        EXPECT_EQ(headless::DialogRequests().size(), dialogs);
        EXPECT_EQ(GetFocus(), cell);
    }
}

// Names: 16 characters fill all 16 bytes, with no NUL; a shorter one goes
// over the stored name with its NUL, keeping what follows.
TEST_F(Editor, SaveStoresANameOfUpTo16BytesOverTheLoadedOne) {
    Image loaded = BlankImage();
    for (int i = 0; i < 4; ++i)
        std::memcpy(&loaded[dat::NameAt(i)],
                    "Axe\0"
                    "0123456789AB",
                    16);
    OpenFile(loaded);
    const struct {
        const char* typed;
        const char* stored;  // 16 bytes
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO\0"},
        {"",
         "\0xe\0"
         "0123456789AB"},
        {"Bow",
         "Bow\0"
         "0123456789AB"},
    };
    for (int i = 0; i < 4; ++i) Type(grid::NameCell(i), cases[i].typed);
    Image file = SaveFile();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[dat::NameAt(i)]), 16),
                  std::string(cases[i].stored, 16))
            << cases[i].typed;
}

// A cancelled Open changes neither grid nor table; the next Save writes
// what was typed.
TEST_F(Editor, CancelledOpenKeepsWhatWasTyped) {
    Image image = BlankImage();
    image[dat::IdAt(0)] = 7;
    OpenFile(image);
    Type(grid::IdCell(0), "99");
    Type(grid::NameCell(0), "typed");
    headless::QueueDialogAnswer(std::nullopt);
    Command(menu::kOpen);
    EXPECT_EQ(Cell(grid::IdCell(0)), "99");
    EXPECT_EQ(Cell(grid::NameCell(0)), "typed");
    EXPECT_EQ(val_id[0], 7);
    Image file = SaveFile();
    EXPECT_EQ(file.at(dat::IdAt(0)), 99);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[dat::NameAt(0)]), 6), std::string("typed\0", 6));
}

TEST_F(Editor, CancelledSaveStillReadsTheGridIntoTheTable) {
    Type(grid::IdCell(0), " -0 ");
    Type(grid::StatCell(0, 0), "1234");
    Type(grid::NameCell(0), "ABCDEFGHIJKLMNOP");
    headless::QueueDialogAnswer(std::nullopt);
    Command(menu::kSave);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(val_id[0], 0);
    EXPECT_EQ(val_range[0], 1234);
    EXPECT_EQ(std::string(val_name[0], 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Cell(grid::NameCell(0)), "ABCDEFGHIJKLMNOP");
}

TEST_F(Editor, FailedOpenLeavesGridAndTableAlone) {
    Image image = BlankImage();
    image[dat::IdAt(0)] = 42;
    OpenFile(image);
    Type(grid::IdCell(0), "typed");
    Image before = EncodeTable();

    Image bad = BlankImage();
    bad[dat::kCountAt] = 25;
    OpenFile(bad);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, "Invalid file!");
    EXPECT_EQ(headless::Boxes()[0].owner, window);
    EXPECT_EQ(Cell(grid::IdCell(0)), "typed");
    EXPECT_TRUE(SameImage(before, EncodeTable()));
}

TEST_F(Editor, HelpBoxesAreUnownedAndOpenEachTime) {
    Command(menu::kAbout);
    Command(menu::kAbbreviations);
    Command(menu::kAbout);
    const std::vector<headless::Box>& boxes = headless::Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const headless::Box& box : boxes) {
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.style, 0u);  // MB_OK
    }
    EXPECT_EQ(boxes[0].caption, "About...");
    EXPECT_NE(boxes[0].text.find("Weapons.dat"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("the DatEditor developers"), std::string::npos);
    EXPECT_EQ(boxes[1].caption, "Abbreviations");
    EXPECT_EQ(boxes[1].text, "Rng\tRange\nDmg\tDamage\nAmo\tAmmunition\nOvht\tOverheat");
    EXPECT_EQ(boxes[2].text, boxes[0].text);
}

TEST_F(Editor, OtherCommandsAndNotificationsDoNothing) {
    Type(grid::IdCell(0), "12");
    const WPARAM cell = grid::IdCell(0);
    for (WPARAM w : {WPARAM{menu::kSeparator}, WPARAM{0}, cell, cell | (WPARAM{0x0300} << 16), WPARAM{9007}})
        EXPECT_EQ(WndProc(window, WM_COMMAND, w, 0), 0);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_TRUE(headless::DialogRequests().empty());
    EXPECT_EQ(Cell(grid::IdCell(0)), "12");
    // The notification code in the high word isn't looked at.
    headless::QueueDialogAnswer(std::nullopt);
    WndProc(window, WM_COMMAND, menu::kOpen | (WPARAM{1} << 16), 0);
    EXPECT_EQ(headless::DialogRequests().size(), 1u);
}

// The whole program: WinMain runs until Exit, with unsaved edits, ends it.
TEST(EditorProgram, ExitWithUnsavedEditsEndsTheLoopWithZero) {
    headless::Reset();
    ClearTable();
    int step = 0;
    headless::SetIdleHandler([&step] {
        HWND window = headless::TopLevelWindows("WeaponsDat").at(0);
        if (step++ == 0) {
            headless::TypeInto(headless::ChildWithId(window, grid::IdCell(0)), "77");
            PostMessageA(window, WM_COMMAND, menu::kExit, 0);
        }
    });
    EXPECT_EQ(WinMain(kInstance, nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
    EXPECT_EQ(step, 1);
    HWND window = headless::TopLevelWindows("WeaponsDat").at(0);
    const headless::Window& w = headless::WindowOf(window);
    EXPECT_TRUE(w.destroyed);
    EXPECT_EQ(w.show, SW_SHOWNORMAL);
    EXPECT_TRUE(w.updated);
    EXPECT_TRUE(headless::WindowOf(w.children.back()).destroyed);
    EXPECT_TRUE(headless::MenuOf(w.menu).destroyed);
    // The cells' one font goes once the last cell has.
    HFONT font = headless::WindowOf(w.children.back()).font;
    EXPECT_TRUE(headless::FontOf(font).deleted);
    const std::vector<std::string>& calls = headless::Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DeleteObject"), 1);
    auto last_destroy = std::find(calls.rbegin(), calls.rend(), "DestroyWindow").base();
    EXPECT_EQ(std::find(calls.begin(), last_destroy, "DeleteObject"), last_destroy);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_TRUE(headless::DialogRequests().empty());
    headless::SetIdleHandler(nullptr);
}

// Should the menu or any cell not be created (the system out of window
// handles), there is no window at all, never one whose Save would write a
// missing cell as 0: WinMain says so in an unowned box, which no pending
// quit ends, and returns 1. Whatever was made is gone again, the font too
// (a DeleteObject for each font made).
TEST(EditorProgram, RefusesToStartHalfBuilt) {
    const struct {
        const char* what;
        const char* call;
        int nth;
    } cases[] = {
        {"the main window", "CreateWindowExA", 1},
        {"the first header cell", "CreateWindowExA", 2},
        {"the first row cell", "CreateWindowExA", 17},
        {"the last byte cell", "CreateWindowExA", 666},
        {"the menu bar", "CreateMenu", 1},
        {"the Help popup", "CreatePopupMenu", 2},
        {"a File item", "AppendMenuA", 3},
        {"the Help popup's place on the bar", "AppendMenuA", 8},
        {"attaching the menu", "SetMenu", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Reset();
        headless::FailCall(c.call, c.nth);
        // A window that runs after all is ended, to fail here rather than hang.
        headless::SetIdleHandler([] { PostQuitMessage(2); });
        EXPECT_EQ(WinMain(kInstance, nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL), 1);
        headless::SetIdleHandler(nullptr);

        ASSERT_EQ(headless::Boxes().size(), 1u);
        const headless::Box& box = headless::Boxes()[0];
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.text, "The window could not be created.");
        EXPECT_EQ(box.style, 0x30u);
        EXPECT_FALSE(box.quit_pending);
        const std::vector<std::string>& calls = headless::Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowWindow"), 0);
        EXPECT_LE(std::count(calls.begin(), calls.end(), "CreateFontA"),
                  std::count(calls.begin(), calls.end(), "DeleteObject"));
        for (HWND window : headless::TopLevelWindows("WeaponsDat")) {
            const headless::Window& w = headless::WindowOf(window);
            EXPECT_TRUE(w.destroyed);
            for (HWND cell : w.children) EXPECT_TRUE(headless::WindowOf(cell).destroyed);
        }
    }
}

TEST(EditorProgram, ReturnsOneWhenTheClassCantBeRegistered) {
    headless::Reset();
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = "WeaponsDat";
    ASSERT_NE(RegisterClassA(&taken), 0);
    EXPECT_EQ(WinMain(kInstance, nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL), 1);
    EXPECT_TRUE(headless::TopLevelWindows("WeaponsDat").empty());
}

}  // namespace
