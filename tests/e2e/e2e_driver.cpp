// End-to-end scenarios: each run starts the editor, drives it through its
// menu commands, dialogs and cells from outside, checks what it shows and
// writes, and ends it.
//
//   e2e_driver SCENARIO EDITOR_EXE SCRATCH_DIR
//   e2e_driver show EDITOR_EXE FIXTURE DIR
//   e2e_driver fixture PATH
//   e2e_driver about
//   e2e_driver same EXPECTED ACTUAL
// show opens FIXTURE in the editor for a screenshot, creates DIR/ready and
// keeps the editor up until DIR/done appears; fixture writes the sample
// Weapons.dat the scenarios use. about prints the ANSI code page and the
// DPI as "# " lines, and same compares two files byte for byte, for the
// self-test zip's report on a real Windows.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "harness.h"
#include "weapons_file.h"

namespace {

constexpr wchar_t kClass[] = L"WeaponsDat";
constexpr wchar_t kTitle[] = L"Vantrell - Weapons.dat - Editor";
constexpr RECT kOuterRect = {100, 10, 100 + 1030, 10 + 725};

using menu::kAbbreviations;
using menu::kAbout;
using menu::kExit;
using menu::kOpen;
using menu::kSave;

constexpr LONG kHeaderStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED;
constexpr LONG kCellStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

struct Context {
    std::string exe;
    std::wstring scratch;
    std::wstring Path(const wchar_t* name) const { return scratch + L"\\" + name; }
};

// ---- steps shared by the scenarios ----

HWND StartFileDialog(const Editor& editor, int command) {
    editor.Command(command);
    HWND dialog = editor.WaitDialog(editor.main(), nullptr, "the file dialog");
    if (!IsFileDialog(dialog)) Fail("a box came instead of the file dialog: " + Narrow(BoxText(dialog)));
    return dialog;
}

void CancelFileDialog(const Editor& editor, int command) {
    HWND dialog = StartFileDialog(editor, command);
    PressButton(dialog, IDCANCEL);
    editor.WaitClosed(dialog, "the cancelled file dialog to close");
    editor.RequireNoBox("after cancelling the file dialog");
}

// Picks `path` in the dialog that `command` opens (typed: key by key); the
// caller deals with whatever follows.
void ChooseFile(const Editor& editor, int command, const std::wstring& path, bool typed = false) {
    HWND dialog = StartFileDialog(editor, command);
    editor.FillFileDialog(dialog, path, typed);
    editor.WaitClosed(dialog, "the file dialog to close");
}

void OpenFile(const Editor& editor, const std::wstring& path, bool typed = false) {
    ChooseFile(editor, kOpen, path, typed);
    editor.RequireNoBox("after opening " + Narrow(path));
}

// Saves over an existing file, answering the dialog's overwrite prompt.
// With IDNO the dialog stays up and is then cancelled.
void SaveOver(const Editor& editor, const std::wstring& path, int answer, bool typed = false) {
    HWND dialog = StartFileDialog(editor, kSave);
    editor.FillFileDialog(dialog, path, typed);
    HWND prompt = editor.WaitDialog(dialog, nullptr, "the overwrite prompt");
    Require(GetDlgItem(prompt, IDYES) && GetDlgItem(prompt, IDNO), "the overwrite prompt lacks Yes and No buttons");
    PressButton(prompt, answer);
    WaitUntil([&] { return !IsWindow(prompt); }, "the overwrite prompt to close");
    if (answer == IDYES) {
        editor.WaitClosed(dialog, "the save dialog to close after the prompt");
        return;
    }
    Require(IsWindow(dialog), "the save dialog closed although overwriting was refused");
    PressButton(dialog, IDCANCEL);
    editor.WaitClosed(dialog, "the save dialog to close on cancel");
    editor.RequireNoBox("after refusing to overwrite");
}

// The error box that must follow; checks that it blocks the main window,
// dismisses it and checks that the main window is usable again.
void ExpectErrorBox(const Editor& editor, const wchar_t* text) {
    HWND box = editor.WaitDialog(editor.main(), L"Error", "an \"Error\" box owned by the main window");
    std::wstring shown = BoxText(box);
    Expect(shown == text,
           Format("error box says \"%s\", expected \"%s\"", Narrow(shown).c_str(), Narrow(text).c_str()));
    Expect(!IsWindowEnabled(editor.main()), "the main window is not disabled behind the error box");
    PressButton(box, IDOK);
    editor.WaitClosed(box, "the error box to close");
    editor.RequireNoBox("after the error box");
    Expect(IsWindowEnabled(editor.main()), "the main window is still disabled after the error box");
}

void ExpectGrid(const Editor& editor, const Image& image, const char* when) {
    for (int id = grid::kFirstRowCell; id <= grid::kLastCell; ++id) {
        std::string shown = Narrow(editor.CellText(id));
        std::string expected = CellTextFor(image, id);
        Expect(shown == expected,
               Format("%s: cell %d shows \"%s\", expected \"%s\"", when, id, shown.c_str(), expected.c_str()));
    }
}

void ExpectFile(const std::wstring& path, const Image& expected, const char* what) {
    std::string difference = DescribeDifference(ReadImage(path), expected);
    Expect(difference.empty(), Format("%s: %s", what, difference.c_str()));
}

// ---- scenarios ----

struct ChildWindow {
    HWND window;
    int id;
    RECT rect;  // in the main window's client area
};

void Startup(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    HWND main = editor.main();
    std::wstring title = TextOf(main);
    Expect(title == kTitle, Format("title \"%s\", expected \"%s\"", Narrow(title).c_str(), Narrow(kTitle).c_str()));
    RECT outer{};
    GetWindowRect(main, &outer);
    Expect(EqualRect(&outer, &kOuterRect),
           Format("outer rectangle %ld,%ld %ldx%ld, expected %ld,%ld %ldx%ld", outer.left, outer.top,
                  outer.right - outer.left, outer.bottom - outer.top, kOuterRect.left, kOuterRect.top,
                  kOuterRect.right - kOuterRect.left, kOuterRect.bottom - kOuterRect.top));
    Expect(IsWindowEnabled(main) && IsWindowVisible(main), "the main window is hidden or disabled");
    Expect(GetMenu(main) != nullptr, "the main window has no menu bar");

    std::vector<ChildWindow> children;
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ChildWindow c{child, GetDlgCtrlID(child), {}};
        GetWindowRect(child, &c.rect);
        MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&c.rect), 2);
        children.push_back(c);
    }
    Expect(children.size() == grid::kControls,
           Format("the main window has %d children, expected %d", int(children.size()), grid::kControls));

    auto expect_cell = [&](const ChildWindow& c, const char* what, int x, int y, int width, LONG style,
                           const std::wstring& text) {
        std::string name = Format("%s (id %d at %ld,%ld)", what, c.id, c.rect.left, c.rect.top);
        Expect(IsClass(c.window, L"edit"),
               Format("%s: class %s, expected Edit", name.c_str(), Narrow(ClassOf(c.window)).c_str()));
        LONG ex_style = GetWindowLongW(c.window, GWL_EXSTYLE);
        Expect(ex_style & WS_EX_CLIENTEDGE,
               Format("%s: extended style 0x%lx lacks WS_EX_CLIENTEDGE", name.c_str(), ex_style));
        LONG actual_style = GetWindowLongW(c.window, GWL_STYLE);
        Expect(actual_style == style, Format("%s: style 0x%08lx, expected 0x%08lx", name.c_str(), actual_style, style));
        Expect(c.rect.left == x && c.rect.top == y && c.rect.right - c.rect.left == width &&
                   c.rect.bottom - c.rect.top == grid::kCellHeight,
               Format("%s: %ldx%ld, expected %d,%d %dx%d", name.c_str(), c.rect.right - c.rect.left,
                      c.rect.bottom - c.rect.top, x, y, width, grid::kCellHeight));
        std::wstring shown = TextOf(c.window);
        Expect(shown == text,
               Format("%s: text \"%s\", expected \"%s\"", name.c_str(), Narrow(shown).c_str(), Narrow(text).c_str()));
    };

    // Headers all have id 0, so they are told apart by position.
    std::map<int, const ChildWindow*> cells;
    std::map<int, const ChildWindow*> headers;
    for (const auto& c : children) {
        if (c.id == 0) {
            Expect(headers.emplace(c.rect.left, &c).second, Format("two header cells at x=%ld", c.rect.left));
        } else {
            Expect(cells.emplace(c.id, &c).second, Format("two controls with id %d", c.id));
        }
    }
    for (const grid::Header& column : grid::kHeaderStrip) {
        auto it = headers.find(column.x);
        if (it == headers.end()) {
            Expect(false, Format("no header cell at x=%d", column.x));
            continue;
        }
        expect_cell(*it->second, "header", column.x, grid::kHeaderY, column.width, kHeaderStyle, Widen(column.caption));
    }
    Expect(headers.size() == grid::kHeaders,
           Format("%d header cells, expected %d", int(headers.size()), grid::kHeaders));

    auto expect_id = [&](int id, const char* what, int x, int y, int width) {
        auto it = cells.find(id);
        if (it == cells.end()) return Expect(false, Format("no %s cell with id %d", what, id));
        expect_cell(*it->second, what, x, y, width, kCellStyle, L"");
        cells.erase(it);
    };
    for (int row = 0; row < dat::kWeapons; ++row) {
        for (int column = 0; column < grid::kColumns; ++column)
            expect_id(grid::RowCell(row, column), "row", grid::kHeaderStrip[column].x, grid::RowY(row),
                      grid::kHeaderStrip[column].width);
        for (int j = 0; j < dat::kBytes; ++j)
            expect_id(grid::ByteCell(row, j), "byte", grid::kByteX[j], grid::RowY(row), grid::kByteWidth);
    }
    for (const auto& [id, c] : cells) Expect(false, Format("unexpected control with id %d", id));
}

void OpenFixture(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    Image image = SampleImage();
    WriteImage(ctx.Path(L"Weapons.dat"), image);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));
    ExpectGrid(editor, image, "after Open");
}

// What typing into one cell and saving puts into the file.
struct TypedEdit {
    int cell;
    const wchar_t* typed;
    int at;
    std::vector<unsigned char> bytes;
};

// Values only: the ones the file can't hold stop the Save (value_refused).
const TypedEdit kTypedEdits[] = {
    {grid::IdCell(0), L"-1", dat::IdAt(0), {0xFF, 0xFF, 0xFF, 0xFF}},
    {grid::IdCell(1), L"127", dat::IdAt(1), {0x7F, 0, 0, 0}},
    {grid::IdCell(2), L" -128 ", dat::IdAt(2), {0x80, 0xFF, 0xFF, 0xFF}},
    {grid::IdCell(3), L"+7", dat::IdAt(3), {7, 0, 0, 0}},
    // Names of 16 characters fill their bytes with no NUL; a shorter one
    // takes its NUL, and the bytes past it stay as loaded.
    {grid::NameCell(7),
     L"Plasma Rifle Mk2",
     dat::NameAt(7),
     {'P', 'l', 'a', 's', 'm', 'a', ' ', 'R', 'i', 'f', 'l', 'e', ' ', 'M', 'k', '2'}},
    {grid::NameCell(8), L"", dat::NameAt(8), {0}},
    {grid::NameCell(9), L"Ab", dat::NameAt(9), {'A', 'b', 0}},
    {grid::StatCell(10, 0), L"-0", dat::StatAt(10, 0), {0, 0}},
    {grid::StatCell(10, 3), L"65535", dat::StatAt(10, 3), {0xFF, 0xFF}},
    {grid::StatCell(11, 2), L"4464", dat::StatAt(11, 2), {0x70, 0x11}},
    {grid::StatCell(11, 7), L"   ", dat::StatAt(11, 7), {0, 0}},
    {grid::StatCell(12, 1), L"007", dat::StatAt(12, 1), {7, 0}},
    {grid::StatCell(12, 4), L"", dat::StatAt(12, 4), {0, 0}},
    {grid::ByteCell(13, 0), L"44", dat::ByteAt(13, 0), {0x2C}},
    {grid::ByteCell(14, 14), L"255", dat::ByteAt(14, 14), {0xFF}},
    {grid::ByteCell(15, 7), L"", dat::ByteAt(15, 7), {0}},
};

// Types every edit into a grid loaded from `loaded`; returns what a save
// should then write.
Image TypeEdits(const Editor& editor, const Image& loaded) {
    Image expected = Normalized(loaded);
    for (const auto& edit : kTypedEdits) {
        editor.Type(edit.cell, edit.typed);
        std::memcpy(&expected[edit.at], edit.bytes.data(), edit.bytes.size());
    }
    return expected;
}

// Types the widest valid value of each column into row 20, key by key, and
// puts what a save should then write into `expected`: every keystroke is
// taken, and the value shows whole (where its last character ends, against
// the client width less the right margin). The name, wider than its cell,
// scrolls instead.
void TypeWidest(const Editor& editor, Image& expected) {
    constexpr int kRow = 20;
    struct Case {
        const char* column;
        int cell;
        const wchar_t* typed;
        int at;
        std::vector<unsigned char> bytes;
        bool fits;
    };
    std::vector<Case> cases = {
        {"ID", grid::IdCell(kRow), L"-128", dat::IdAt(kRow), {0x80, 0xFF, 0xFF, 0xFF}, true},
        {"name", grid::NameCell(kRow), L"WWWWWWWWWWWWWWWW", dat::NameAt(kRow), std::vector<unsigned char>(16, 'W'),
         false},
        {"byte", grid::ByteCell(kRow, 14), L"255", dat::ByteAt(kRow, 14), {0xFF}, true},
    };
    for (int k = 0; k < dat::kStats; ++k)
        cases.push_back({"stat", grid::StatCell(kRow, k), L"65535", dat::StatAt(kRow, k), {0xFF, 0xFF}, true});

    for (const auto& c : cases) {
        editor.Type(c.cell, c.typed);
        std::memcpy(&expected[c.at], c.bytes.data(), c.bytes.size());
        std::wstring shown = editor.CellText(c.cell);
        Expect(shown == c.typed, Format("%s cell %d: typed \"%s\", holds \"%s\"", c.column, c.cell,
                                        Narrow(c.typed).c_str(), Narrow(shown).c_str()));
        RECT client{};
        GetClientRect(editor.Cell(c.cell), &client);
        int left = editor.LeftMargin(c.cell), limit = client.right - editor.RightMargin(c.cell);
        int first = editor.CharX(c.cell, 0);
        int width = editor.TextWidth(c.cell);
        int end = width < 0 ? -1 : first + width;
        printf("%s cell %d, %ld px inside: \"%s\" from x=%d to %d, room from %d to %d\n", c.column, c.cell,
               client.right, Narrow(c.typed).c_str(), first, end, left, limit);
        if (c.fits)
            Expect(first >= left && end >= 0 && end <= limit,
                   Format("%s cell %d: \"%s\" runs from x=%d to %d, room from %d to %d", c.column, c.cell,
                          Narrow(c.typed).c_str(), first, end, left, limit));
        else
            Expect(first < left,
                   Format("%s cell %d: \"%s\" does not scroll", c.column, c.cell, Narrow(c.typed).c_str()));
    }
}

void SaveEdits(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    // A longer file loads from its first 1330 bytes; the save is 1330 bytes.
    // Rows not typed into, the 16-character name among them, come back as
    // loaded but for the normalisations.
    Image loaded = SampleImage();
    loaded.insert(loaded.end(), 70, 0xAB);
    WriteImage(ctx.Path(L"Weapons.dat"), loaded);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));
    Image expected = TypeEdits(editor, loaded);
    TypeWidest(editor, expected);
    // Tabs around a number, as a row of a spreadsheet's cells copies.
    editor.Paste(grid::StatCell(12, 5), L"\t+4464\t");
    Expect(editor.CellText(grid::StatCell(12, 5)) == L"\t+4464\t", "the pasted tabs are not in the cell");
    expected[dat::StatAt(12, 5)] = 0x70;
    expected[dat::StatAt(12, 5) + 1] = 0x11;
    ChooseFile(editor, kSave, ctx.Path(L"saved.dat"));
    editor.RequireNoBox("after saving");
    ExpectFile(ctx.Path(L"saved.dat"), expected, "saved.dat");
    ExpectFile(ctx.Path(L"Weapons.dat"), loaded, "Weapons.dat after saving elsewhere");
}

// A cancelled Open leaves the grid as it was, typing and all, and a Save
// after it writes what was typed.
void OpenCancelled(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    CancelFileDialog(editor, kOpen);
    for (int id = grid::kFirstRowCell; id <= grid::kLastCell; ++id)
        Expect(editor.CellText(id).empty(), Format("cell %d is no longer empty after a cancelled Open at start", id));

    Image image = SampleImage();
    WriteImage(ctx.Path(L"Weapons.dat"), image);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));
    Image expected = TypeEdits(editor, image);
    CancelFileDialog(editor, kOpen);
    for (const auto& edit : kTypedEdits)
        Expect(editor.CellText(edit.cell) == edit.typed,
               Format("cell %d lost the typed \"%s\" in a cancelled Open", edit.cell, Narrow(edit.typed).c_str()));
    ChooseFile(editor, kSave, ctx.Path(L"saved.dat"));
    editor.RequireNoBox("after saving");
    ExpectFile(ctx.Path(L"saved.dat"), expected, "saved.dat after a cancelled Open");
}

void SaveCancelled(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    Image image = SampleImage();
    WriteImage(ctx.Path(L"Weapons.dat"), image);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));

    const struct {
        int cell;
        const wchar_t* typed;
    } cases[] = {
        {grid::StatCell(2, 0), L" 007 "}, {grid::IdCell(2), L"-0"},    {grid::NameCell(2), L"Plasma Rifle Mk2"},
        {grid::ByteCell(2, 0), L"255"},   {grid::ByteCell(2, 1), L""},
    };
    for (const auto& c : cases) editor.Type(c.cell, c.typed);
    CancelFileDialog(editor, kSave);
    ExpectFile(ctx.Path(L"Weapons.dat"), image, "the opened file after a cancelled Save");
    Expect(std::distance(std::filesystem::directory_iterator(ctx.scratch), {}) == 1, "a cancelled Save wrote a file");
    for (const auto& c : cases)
        Expect(editor.CellText(c.cell) == c.typed,
               Format("cell %d lost the typed \"%s\" in a cancelled Save", c.cell, Narrow(c.typed).c_str()));
}

void SaveOverwrite(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    std::wstring target = ctx.Path(L"target.dat");
    Image image = SampleImage();
    WriteImage(target, image);
    OpenFile(editor, target);
    Image expected = TypeEdits(editor, image);

    SaveOver(editor, target, IDNO);
    ExpectFile(target, image, "target.dat after refusing to overwrite");
    SaveOver(editor, target, IDYES);
    editor.RequireNoBox("after overwriting");
    ExpectFile(target, expected, "target.dat after overwriting");
}

// A file the editor can see but not open: the driver holds it open with no
// sharing allowed.
struct HeldFile {
    HANDLE handle;
    explicit HeldFile(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
        Require(handle != INVALID_HANDLE_VALUE, Format("cannot hold %s open", Narrow(path).c_str()));
    }
    ~HeldFile() { CloseHandle(handle); }
};

// The folder holds only these files.
void ExpectOnlyFiles(const std::wstring& folder, std::vector<std::wstring> names, const char* when) {
    std::vector<std::wstring> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.push_back(entry.path().filename().wstring());
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    std::string listed;
    for (const auto& name : found) listed += " " + Narrow(name);
    Expect(found == names, Format("%s the folder holds%s", when, listed.c_str()));
}

// Saves that can't replace their target: one another program holds open,
// and a read-only one. Each fails, says why, and leaves the target and its
// folder as they were.
void SaveRefused(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    Image image = SampleImage();
    editor.Type(grid::IdCell(0), L"7");
    std::vector<std::wstring> saved;
    const struct {
        const wchar_t* name;
        const wchar_t* message;  // the box's, its second line saying why
    } cases[] = {
        {L"held.dat", L"Save file failed.\nAnother program is using the file. Close it and save again."},
        {L"readonly.dat", L"Save file failed.\nThe file is read-only."},
    };
    for (const auto& [name, message] : cases) {
        std::wstring target = ctx.Path(name);
        WriteImage(target, image);
        bool held = name == std::wstring(L"held.dat");
        if (!held) Require(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY), "cannot make a file read-only");
        {
            std::optional<HeldFile> holder;
            if (held) holder.emplace(target);
            SaveOver(editor, target, IDYES);
            ExpectErrorBox(editor, message);
        }
        std::string after = Narrow(name) + " after the failed save";
        ExpectFile(target, image, after.c_str());
        if (!held)
            Expect(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, "readonly.dat is no longer read-only");
        saved.push_back(name);
        ExpectOnlyFiles(ctx.scratch, saved, after.c_str());
    }
    SetFileAttributesW(ctx.Path(L"readonly.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Saves onto a full volume: save_full_volume.sh makes one, holding the
// sample Weapons.dat and a file that fills the rest, and names its drive
// in DATEDITOR_FULL_VOLUME. Neither a save over Weapons.dat nor one to a
// new file fits; each says that the disk is full and leaves the volume as
// it was.
void SaveFullVolume(const Context& ctx) {
    const char* drive = getenv("DATEDITOR_FULL_VOLUME");
    Require(drive != nullptr, "DATEDITOR_FULL_VOLUME names no drive; run this through save_full_volume.sh");
    std::wstring folder = Widen(drive) + L"\\";
    std::wstring target = folder + L"Weapons.dat";
    Editor editor(ctx.exe, kClass);
    OpenFile(editor, target);
    editor.Type(grid::IdCell(0), L"7");
    const wchar_t full[] = L"Save file failed.\nThe disk is full.";
    SaveOver(editor, target, IDYES);
    ExpectErrorBox(editor, full);
    ChooseFile(editor, kSave, folder + L"new.dat");
    ExpectErrorBox(editor, full);
    ExpectFile(target, SampleImage(), "Weapons.dat on the full volume after the failed saves");
    ExpectOnlyFiles(folder, {L"Weapons.dat", L"filler"}, "on the full volume after the failed saves");
}

// Saves over a symbolic link: save_through_link.sh makes one, link.dat to
// the sample target.dat beside it, in the folder DATEDITOR_LINKED_FOLDER
// names, and afterwards checks that link.dat is still that link.
void SaveThroughLink(const Context& ctx) {
    const char* linked = getenv("DATEDITOR_LINKED_FOLDER");
    Require(linked != nullptr, "DATEDITOR_LINKED_FOLDER names no folder; run this through save_through_link.sh");
    std::wstring folder = WindowsPath(linked);
    Editor editor(ctx.exe, kClass);
    OpenFile(editor, folder + L"\\link.dat");
    Image expected = TypeEdits(editor, SampleImage());
    SaveOver(editor, folder + L"\\link.dat", IDYES);
    editor.RequireNoBox("after saving through the link");
    ExpectFile(folder + L"\\target.dat", expected, "target.dat after saving through link.dat");
    ExpectOnlyFiles(folder, {L"link.dat", L"target.dat"}, "after saving through the link");
}

// A folder named with a character outside the ANSI code page, beside the
// look-alike the code page's best fit would make of its name: the name typed
// into the dialogs reaches the chosen file, whose values Open shows and
// which a Save of typed edits changes, leaving the look-alike as it was.
void UnicodePath(const Context& ctx) {
    const std::wstring chosen_folder = ctx.Path(L"\u0141ukasz"), look_alike_folder = ctx.Path(L"Lukasz");
    const std::wstring chosen = chosen_folder + L"\\Weapons.dat", look_alike = look_alike_folder + L"\\Weapons.dat";
    std::filesystem::create_directory(chosen_folder);
    std::filesystem::create_directory(look_alike_folder);
    const Image loaded = SampleImage();
    Image other = loaded;
    for (int i = dat::kHeaderSize; i < dat::kImageSize; ++i) other[i] ^= 0x55;
    WriteImage(chosen, loaded);
    WriteImage(look_alike, other);

    Editor editor(ctx.exe, kClass);
    OpenFile(editor, chosen, true);
    ExpectGrid(editor, loaded, "after opening \u0141ukasz\\Weapons.dat");
    Image expected = TypeEdits(editor, loaded);
    SaveOver(editor, chosen, IDYES, true);
    editor.RequireNoBox("after saving into \u0141ukasz");
    ExpectFile(chosen, expected, "\u0141ukasz\\Weapons.dat after the save");
    ExpectFile(look_alike, other, "Lukasz\\Weapons.dat after the save");
    ExpectOnlyFiles(chosen_folder, {L"Weapons.dat"}, "after the save into \u0141ukasz");
    ExpectOnlyFiles(look_alike_folder, {L"Weapons.dat"}, "after the save into \u0141ukasz, Lukasz");
}

void OpenRejected(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    Image good = SampleImage();
    WriteImage(ctx.Path(L"Weapons.dat"), good);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));

    struct Case {
        const wchar_t* file;
        int at, value;  // byte changed from the good image
        int length;     // bytes of it written
        bool held;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"count25.dat", 2, 25, dat::kImageSize, false, L"Invalid file!"},
        {L"tag5.dat", 0, 5, dat::kImageSize, false, L"Invalid file!"},
        {L"short.dat", -1, 0, dat::kImageSize - 1, false, L"Invalid file!"},
        {L"held.dat", -1, 0, dat::kImageSize, true, L"Load of file failed."},
    };
    for (const auto& c : cases) {
        // Records unlike the loaded ones, so a grid filled from the rejected
        // file shows.
        Image bad = good;
        for (int i = dat::kHeaderSize; i < dat::kImageSize; ++i) bad[i] ^= 0x55;
        if (c.at >= 0) bad[c.at] = c.value;
        bad.resize(c.length);
        std::wstring path = ctx.Path(c.file);
        WriteImage(path, bad);
        std::optional<HeldFile> held;
        if (c.held) held.emplace(path);
        ChooseFile(editor, kOpen, path);
        ExpectErrorBox(editor, c.message);
        ExpectGrid(editor, good, ("after " + Narrow(c.file)).c_str());
    }
    // So does the table, name bytes past the terminators and all.
    ChooseFile(editor, kSave, ctx.Path(L"saved.dat"));
    editor.RequireNoBox("after saving");
    ExpectFile(ctx.Path(L"saved.dat"), Normalized(good), "saved.dat after the rejected files");
}

void InfoBoxes(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    struct Case {
        int command;
        const wchar_t* caption;
        const wchar_t* text;  // null: any text but an empty one
    };
    const Case cases[] = {
        {kAbout, L"About...", nullptr},
        {kAbbreviations, L"Abbreviations", L"Rng\tRange\nDmg\tDamage\nAmo\tAmmunition\nOvht\tOverheat"},
    };
    for (const auto& c : cases) {
        std::string name = Narrow(c.caption);
        // Unowned, so the main window takes a second command while one is up.
        editor.Command(c.command);
        editor.WaitDialog(nullptr, c.caption, "the " + name + " box");
        Expect(IsWindowEnabled(editor.main()), name + ": the main window is disabled while the box is up");
        editor.Command(c.command);
        WaitUntil([&] { return editor.Dialogs(nullptr, c.caption).size() == 2; }, "a second " + name + " box");
        const std::vector<HWND> boxes = editor.Dialogs(nullptr, c.caption);
        for (HWND box : boxes) {
            std::wstring text = BoxText(box);
            Expect(c.text ? text == c.text : !text.empty(),
                   Format("%s box says \"%s\", expected \"%s\"", name.c_str(), Narrow(text).c_str(),
                          c.text ? Narrow(c.text).c_str() : "some text"));
            // The older box's modal loop runs under the newer one's, so it is
            // only hidden until the newer one is gone.
            PressButton(box, IDOK);
            WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, "the " + name + " box to close");
        }
        WaitUntil([&] { return std::none_of(boxes.begin(), boxes.end(), IsWindow); }, "the " + name + " boxes to go");
        editor.RequireNoBox("after the " + name + " boxes");
    }
}

// Items of a combo box in another process, sent for with a deadline.
std::vector<std::wstring> ComboItems(HWND combo) {
    auto send = [&](UINT message, WPARAM w, LPARAM l) {
        DWORD_PTR result = 0;
        Require(SendMessageTimeoutW(combo, message, w, l, SMTO_NORMAL, kWaitMs, &result),
                Format("combo box %p does not answer", (void*)combo));
        return static_cast<LRESULT>(result);
    };
    std::vector<std::wstring> items;
    for (LRESULT n = 0, count = send(CB_GETCOUNT, 0, 0); n < count; ++n) {
        std::wstring text(send(CB_GETLBTEXTLEN, n, 0) + 1, L'\0');
        text.resize(send(CB_GETLBTEXT, n, (LPARAM)text.data()));
        items.push_back(text);
    }
    return items;
}

// Both dialogs offer Weapons.dat first, then all files, and start on it.
void FileTypes(const Context& ctx) {
    constexpr int kFileTypeBoxId = 0x470;
    const std::vector<std::wstring> expected = {L"Weapons.dat", L"All Files (*.*)"};
    Editor editor(ctx.exe, kClass);
    for (int command : {kOpen, kSave}) {
        const char* name = command == kOpen ? "Open" : "Save";
        HWND dialog = StartFileDialog(editor, command);
        HWND types = FindControl(dialog, kFileTypeBoxId);
        Require(types != nullptr, Format("the %s dialog has no file type box 0x470", name));
        std::vector<std::wstring> items = ComboItems(types);
        std::string listed;
        for (const auto& item : items) listed += " \"" + Narrow(item) + "\"";
        Expect(items == expected, Format("the %s dialog's file types are%s", name, listed.c_str()));
        std::wstring chosen = TextOf(types);
        Expect(chosen == expected[0], Format("the %s dialog starts on file type \"%s\"", name, Narrow(chosen).c_str()));
        PressButton(dialog, IDCANCEL);
        editor.WaitClosed(dialog, "the cancelled file dialog to close");
    }
}

// A DLL disabled, by an empty override in Wine's settings, for the exes of
// one name; for as long as this lives.
struct DisabledDll {
    std::wstring key;
    DisabledDll(const std::wstring& exe_name, const wchar_t* dll)
        : key(L"Software\\Wine\\AppDefaults\\" + exe_name + L"\\DllOverrides") {
        HKEY handle = nullptr;
        Require(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                                nullptr) == ERROR_SUCCESS &&
                    RegSetValueExW(handle, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t)) ==
                        ERROR_SUCCESS,
                "cannot disable " + Narrow(dll) + " in the registry");
        RegCloseKey(handle);
    }
    ~DisabledDll() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
};

// With the common dialog library missing, Open and Save go on as if their
// dialog had been cancelled, and the editor stays up. The editor runs as a
// copy of its own name, so only it is started without the library.
void NoDialogLibrary(const Context& ctx) {
    const wchar_t kCopy[] = L"DatEditor-no-dialogs.exe";
    Require(CopyFileW(WindowsPath(ctx.exe).c_str(), ctx.Path(kCopy).c_str(), FALSE), "cannot copy the editor");
    DisabledDll disabled(kCopy, L"comdlg32");
    Editor editor(Narrow(ctx.Path(kCopy)), kClass);
    // Commands are handled in turn, so the About box shows that the Open and
    // Save before it have returned; the second round goes through the stubs
    // the first left in place.
    editor.Type(grid::IdCell(0), L"77");  // a value Save takes
    for (int round = 0; round < 2; ++round) {
        editor.Command(kOpen);
        editor.Command(kSave);
        editor.Command(kAbout);
        HWND box = editor.WaitDialog(nullptr, L"About...", "the About box after Open and Save");
        Require(editor.Dialogs(editor.main(), nullptr).empty(), "a dialog came up without the dialog library");
        Expect(editor.CellText(grid::IdCell(0)) == L"77", "Open without the dialog library changed the grid");
        PressButton(box, IDOK);
        WaitUntil([&] { return !IsWindow(box); }, "the About box to close");
    }
    editor.Command(kExit);
    DWORD code = editor.WaitExit(kWaitMs);
    Expect(code == 0, Format("exit code %lu, expected 0", code));
    Expect(std::distance(std::filesystem::directory_iterator(ctx.scratch), {}) == 1,
           "a Save without the dialog library wrote a file");
}

void ExitUnsaved(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    editor.Type(grid::NameCell(0), L"unsaved");
    editor.Type(grid::StatCell(0, 0), L"123");
    editor.Command(kExit);
    DWORD code = editor.WaitExit(kWaitMs);
    Expect(code == 0, Format("exit code %lu, expected 0", code));
}

// For each field kind, values the file can't hold, typed key by key, a tab
// pasted into a number, a pasted name with a letter the code page lacks
// (OutsideMessage says which), and a name longer than its 16 bytes: Save says which
// in an Error box instead of opening its dialog, writes nothing, and leaves
// the focus in the cell with its text selected, so that what is typed next
// replaces it; a value that fits then saves.
// Why Save refuses `name` in row 3 as the system's ANSI code page has it: its
// first character that doesn't come back from the code page as itself (U+0141
// under 1252, 1251 and 932; U+03A9 under 1250, which has the Polish letters),
// else, where the code page holds them all (UTF-8), its length.
std::wstring OutsideMessage(const std::wstring& name) {
    for (wchar_t c : name) {
        char bytes[8];
        wchar_t back[2];
        const int size = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
        if (size <= 0 || MultiByteToWideChar(CP_ACP, 0, bytes, size, back, 2) != 1 || back[0] != c)
            return Widen(Format("row 3: name: U+%04X is not in this system's code page.", unsigned(c)));
    }
    const int size = WideCharToMultiByte(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0, nullptr, nullptr);
    return L"row 3 \"" + name +
           Widen(Format("\": name: %d bytes in this system's code page are more than the 16 the file holds.", size));
}

void ValueRefused(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    Image image = SampleImage();
    WriteImage(ctx.Path(L"Weapons.dat"), image);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));
    constexpr int kRow = 3;
    // Pasted: characters of several scripts, which no one code page has.
    const wchar_t kOutside[] = L"\u0141\u00F3d\u017A \u03A9mega \u2606";
    editor.Type(grid::NameCell(kRow), L"Gun D21");
    const std::wstring weapon = L"row 3 \"Gun D21\": ";
    const std::wstring id = L"\" is not a whole number from -128 to 127.";
    const std::wstring stat = L"\" is not a whole number from 0 to 65535.";
    const std::wstring byte = L"\" is not a whole number from 0 to 255.";
    struct Case {
        int cell;
        const wchar_t* typed;
        std::wstring message;
        const wchar_t* fixed;  // typed over the selection after the box
        int at;
        std::vector<unsigned char> bytes;
        bool pasted = false;  // from the clipboard, as a tab or a character the code page lacks gets in
    };
    const Case cases[] = {
        {grid::IdCell(kRow), L"200", weapon + L"id: \"200" + id, L"99", dat::IdAt(kRow), {99, 0, 0, 0}},
        {grid::IdCell(kRow), L"-129", weapon + L"id: \"-129" + id, L"-99", dat::IdAt(kRow), {0x9D, 0xFF, 0xFF, 0xFF}},
        {grid::StatCell(kRow, 3),
         L"70000",
         weapon + L"damage: \"70000" + stat,
         L"7000",
         dat::StatAt(kRow, 3),
         {0x58, 0x1B}},
        {grid::StatCell(kRow, 0), L"-5", weapon + L"range: \"-5" + stat, L"5", dat::StatAt(kRow, 0), {5, 0}},
        {grid::ByteCell(kRow, 0), L"256", weapon + L"val0: \"256" + byte, L"25", dat::ByteAt(kRow, 0), {25}},
        {grid::ByteCell(kRow, 14), L"12abc", weapon + L"val14: \"12abc" + byte, L"12", dat::ByteAt(kRow, 14), {12}},
        {grid::StatCell(kRow, 5),
         L"12\t34",
         weapon + L"unkn2: \"12\t34\" holds a tab, and is not a whole number from 0 to 65535.",
         L"1234",
         dat::StatAt(kRow, 5),
         {0xD2, 0x04},
         true},
        // Last, as the weapon's name in the messages above is "Gun D21".
        {grid::NameCell(kRow),
         kOutside,
         OutsideMessage(kOutside),
         L"Gun D21",
         dat::NameAt(kRow),
         {'G', 'u', 'n', ' ', 'D', '2', '1', 0},
         true},
        {grid::NameCell(kRow),
         L"Gun D21 Mark Two!",
         L"row 3 \"Gun D21 Mark Two!\": name: 17 bytes in this system's code page are more than the 16 the file holds.",
         L"Gun D21 Mark Two",
         dat::NameAt(kRow),
         {'G', 'u', 'n', ' ', 'D', '2', '1', ' ', 'M', 'a', 'r', 'k', ' ', 'T', 'w', 'o'}},
    };
    Image expected = Normalized(image);
    std::memcpy(&expected[dat::NameAt(kRow)], "Gun D21", 8);
    for (const auto& c : cases) {
        const std::string name = Format("cell %d, \"%s\"", c.cell, Narrow(c.typed).c_str());
        if (c.pasted)
            editor.Paste(c.cell, c.typed);
        else
            editor.Type(c.cell, c.typed);
        editor.Command(kSave);
        HWND box = editor.WaitDialog(editor.main(), nullptr, name + ": the Error box");
        Require(!IsFileDialog(box), name + ": the file dialog opened");
        ExpectErrorBox(editor, c.message.c_str());
        ExpectFile(ctx.Path(L"Weapons.dat"), image, (name + ": Weapons.dat after the refused Save").c_str());
        ExpectOnlyFiles(ctx.scratch, {L"Weapons.dat"}, (name + ": after the refused Save").c_str());
        Expect(editor.Focus() == editor.Cell(c.cell), name + ": the cell has not the focus after the box");
        editor.TypeKeys(c.fixed);
        WaitUntil([&] { return editor.CellText(c.cell) == c.fixed; },
                  Format("%s: \"%s\" typed over the selection", name.c_str(), Narrow(c.fixed).c_str()));
        std::memcpy(&expected[c.at], c.bytes.data(), c.bytes.size());
    }
    ChooseFile(editor, kSave, ctx.Path(L"saved.dat"));
    editor.RequireNoBox("after saving the values that fit");
    ExpectFile(ctx.Path(L"saved.dat"), expected, "saved.dat");
}

// Open then Save, touching nothing, under the code page the locale of
// this run gives the editor and the driver alike (save_untouched.sh runs it
// once under each of 1252, 1251 and 932, named in DATEDITOR_CODE_PAGE): the
// file comes back byte for byte but for what the format rewrites, though
// the code page reads some names' bytes as characters it would write
// otherwise. Each run first checks, by a name the page shows in its own
// script, that the editor has that code page.
void SaveUntouched(const Context& ctx) {
    const char* wanted = getenv("DATEDITOR_CODE_PAGE");
    Require(wanted != nullptr, "DATEDITOR_CODE_PAGE names no code page; run this through save_untouched.sh");
    const UINT code_page = static_cast<UINT>(atoi(wanted));
    Require(GetACP() == code_page, Format("the run's code page is %u, not %u", GetACP(), code_page));
    const struct {
        UINT code_page;
        int row;
        const char* bytes;  // 16, the name's
        const wchar_t* shown;
    } names[] = {
        {1252, 0, "\xF1 \xE9 \xFC \xDF \x80\0\0\0\0\0\0\0", L"\u00F1 \u00E9 \u00FC \u00DF \u20AC"},
        {1251, 1, "\xCC\xE5\xF7 \xE5\xF1\xF2\xFC\0zzzzzzz", L"\u041C\u0435\u0447 \u0435\u0441\u0442\u044C"},
        {932, 2, "\x95\x90\x8A\xED \x8C\x95\0yyyyyyyy", L"\u6B66\u5668 \u5263"},
        {0, 3, "ABCDEFGHIJKLMNO\x82", nullptr},  // a lead byte of 932 last
    };
    Image image = SampleImage();
    for (const auto& name : names) std::memcpy(&image[dat::NameAt(name.row)], name.bytes, dat::kNameSize);
    WriteImage(ctx.Path(L"Weapons.dat"), image);
    Editor editor(ctx.exe, kClass);
    OpenFile(editor, ctx.Path(L"Weapons.dat"));
    for (const auto& name : names)
        if (name.code_page == code_page) {
            const std::wstring shown = editor.CellText(grid::NameCell(name.row));
            Require(shown == name.shown, Format("under code page %u row %d's name shows \"%s\", not \"%s\"", code_page,
                                                name.row, Narrow(shown).c_str(), Narrow(name.shown).c_str()));
        }
    ChooseFile(editor, kSave, ctx.Path(L"saved.dat"));
    editor.RequireNoBox("after saving");
    ExpectFile(ctx.Path(L"saved.dat"), Normalized(image), Format("saved.dat under code page %u", code_page).c_str());
}

// After another program was active, or the editor was minimised and
// restored with the caption's button and the taskbar, what is typed lands
// in the cell that had the focus.
void FocusReturns(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    HWND main = editor.main();
    // A cell of its own for each, clicked into first.
    const struct {
        const char* away;
        int cell;
        std::function<void()> leave, come_back;
    } cases[] = {
        // As Wine does when another program takes the keyboard (Alt+Tab),
        // and when it gives it back.
        {"another program was active", grid::StatCell(4, 2), [&] { SetForegroundWindow(GetDesktopWindow()); },
         [&] { SetForegroundWindow(main); }},
        {"a minimise and restore", grid::ByteCell(5, 3), [&] { PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
         [&] { PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0); }},
    };
    for (const auto& c : cases) {
        editor.Type(c.cell, L"1");
        c.leave();
        WaitUntil([&] { return editor.Active() != main || IsIconic(main); },
                  Format("%s: the editor to be left", c.away));
        c.come_back();
        WaitUntil([&] { return !IsIconic(main) && editor.Active() == main && GetForegroundWindow() == main; },
                  Format("%s: the editor to be active again", c.away));
        editor.Sync();
        Expect(editor.Focus() == editor.Cell(c.cell), Format("after %s the cell has not the focus", c.away));
        editor.TypeKeys(L"23");
        WaitUntil([&] { return editor.CellText(c.cell) == L"123"; },
                  Format("after %s, \"23\" typed to land in the cell", c.away));
    }
}

// A box of the editor's own has the focus while the editor is minimised:
// once the box is closed and the editor restored, what is typed lands in
// the cell that had the focus before the box, not in the window itself.
void FocusBesideBox(const Context& ctx) {
    Editor editor(ctx.exe, kClass);
    HWND main = editor.main();
    constexpr int kCell = grid::StatCell(6, 1);
    editor.Type(kCell, L"1");
    editor.Command(kAbout);
    HWND box = editor.WaitDialog(nullptr, L"About...", "the About box");
    WaitUntil([&] { return IsChild(box, editor.Focus()); }, "the About box to take the focus");
    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    WaitUntil([&] { return IsIconic(main) != FALSE; }, "the editor to be minimised");
    PressButton(box, IDOK);
    WaitUntil([&] { return !IsWindow(box); }, "the About box to close");
    PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    WaitUntil([&] { return !IsIconic(main); }, "the editor to be restored");
    SetForegroundWindow(main);
    WaitUntil([&] { return editor.Active() == main && GetForegroundWindow() == main; },
              "the editor to be active again");
    editor.Sync();
    Expect(editor.Focus() == editor.Cell(kCell), "after the box and a restore the cell has not the focus");
    editor.TypeKeys(L"23");
    WaitUntil([&] { return editor.CellText(kCell) == L"123"; }, "\"23\" typed to land in the cell");
}

struct Scenario {
    const char* name;
    void (*run)(const Context&);
};

// Every entry is a test on both builds: tests/e2e/CMakeLists.txt reads the
// names from this table.

const Scenario kScenarios[] = {
    {"startup", Startup},
    {"open_fixture", OpenFixture},
    {"save_edits", SaveEdits},
    {"open_cancelled", OpenCancelled},
    {"save_cancelled", SaveCancelled},
    {"save_overwrite", SaveOverwrite},
    {"save_refused", SaveRefused},
    {"save_full_volume", SaveFullVolume},
    {"save_through_link", SaveThroughLink},
    {"open_rejected", OpenRejected},
    {"unicode_path", UnicodePath},
    {"file_types", FileTypes},
    {"no_dialog_library", NoDialogLibrary},
    {"info_boxes", InfoBoxes},
    {"exit_unsaved", ExitUnsaved},
    {"value_refused", ValueRefused},
    {"save_untouched", SaveUntouched},
    {"focus_returns", FocusReturns},
    {"focus_beside_box", FocusBesideBox},
};

void Show(const std::string& exe, const std::string& fixture, const std::string& dir) {
    Editor editor(exe, kClass);
    OpenFile(editor, WindowsPath(fixture));
    std::wstring handshake = WindowsPath(dir);
    WriteImage(handshake + L"\\ready", {});
    WaitUntil([&] { return FileExists(handshake + L"\\done"); }, "the screenshot to be taken", 60000);
}

std::wstring FreshDirectory(const std::string& path) {
    std::filesystem::path dir(WindowsPath(path));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.wstring();
}

// What a bug report needs to know of the system that the editor's layout and
// names depend on. GetDeviceCaps answers a program that isn't DPI-aware, as
// the editor isn't, with 96 under scaling; once aware, with the screen's own.
void About() {
    HDC screen = GetDC(nullptr);
    const int seen = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    SetProcessDPIAware();
    screen = GetDC(nullptr);
    const int actual = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    printf("# ANSI code page: %u, OEM code page: %u\n", GetACP(), GetOEMCP());
    printf("# DPI: %d (%d as the editor sees it)\n", actual, seen);
}

// 0 when the two files hold the same bytes; else says where they first differ.
int Same(const std::wstring& expected_path, const std::wstring& actual_path) {
    Image expected = ReadImage(expected_path), actual = ReadImage(actual_path);
    if (expected == actual) return 0;
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    if (at == expected.size() || at == actual.size())
        fprintf(stderr, "%s holds %zu bytes, %s %zu: the same up to the shorter's end\n", Narrow(actual_path).c_str(),
                actual.size(), Narrow(expected_path).c_str(), expected.size());
    else
        fprintf(stderr, "%s differs from %s first at offset %zu: 0x%02X, expected 0x%02X\n",
                Narrow(actual_path).c_str(), Narrow(expected_path).c_str(), at, actual[at], expected[at]);
    return 1;
}

}  // namespace

// Wide arguments, kept as UTF-8 as the harness's strings are: a real
// Windows's %TEMP% may hold a user's name outside the ANSI code page.
int wmain(int argc, wchar_t** wide_argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(Narrow(wide_argv[i]));
    const char* command = argc > 1 ? args[1].c_str() : "";
    try {
        if (argc == 3 && args[1] == "fixture") {
            WriteImage(WindowsPath(args[2]), SampleImage());
            return 0;
        }
        if (argc == 5 && args[1] == "show") {
            Show(args[2], args[3], args[4]);
            return 0;
        }
        if (argc == 2 && args[1] == "about") {
            About();
            return 0;
        }
        if (argc == 4 && args[1] == "same") return Same(WindowsPath(args[2]), WindowsPath(args[3]));
    } catch (const std::exception& e) {
        fprintf(stderr, "FAIL %s: %s\n", command, e.what());
        return 1;
    }
    const Scenario* scenario = nullptr;
    for (const auto& s : kScenarios)
        if (argc == 4 && args[1] == s.name) scenario = &s;
    if (!scenario) {
        const char* self = argc > 0 ? args[0].c_str() : "e2e_driver";
        fprintf(stderr,
                "usage: %s SCENARIO EDITOR_EXE SCRATCH_DIR\n       %s show EDITOR_EXE FIXTURE DIR\n       %s fixture "
                "PATH\n       %s about\n       %s same EXPECTED ACTUAL\nscenarios:",
                self, self, self, self, self);
        for (const auto& s : kScenarios) fprintf(stderr, " %s", s.name);
        fprintf(stderr, "\n");
        return 2;
    }
    DWORD start = GetTickCount();
    try {
        Context ctx{args[2], FreshDirectory(args[3])};
        scenario->run(ctx);
    } catch (const std::exception& e) {
        fprintf(stderr, "FAIL %s: %s\n", scenario->name, e.what());
        return 1;
    }
    if (ExpectFailures() > 0) {
        fprintf(stderr, "FAIL %s: %d expectations not met\n", scenario->name, ExpectFailures());
        return 1;
    }
    printf("PASS %s (%lu ms)\n", scenario->name, GetTickCount() - start);
    return 0;
}
