// The headless stand-in keeps the documented Win32 rules the editor relies
// on: its window system, and its file calls over the host's files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "table_fixture.h"

namespace fs = std::filesystem;

namespace {

// ASCII text widened.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::vector<UINT> seen;
CREATESTRUCTA created;  // the last WM_CREATE's, its pointers not to be followed

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(message);
    if (message == WM_CREATE) {
        created = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Children made during creation belong to the window being created.
        CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 5, 5, window, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const auto kInstance = reinterpret_cast<HINSTANCE>(0x400000);
const auto kCreateData = reinterpret_cast<LPVOID>(0x1234);

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        seen.clear();
        WNDCLASSA c = {};
        c.lpfnWndProc = Recorder;
        c.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassA(&c), 0);
        window = CreateWindowExA(WS_EX_CLIENTEDGE, "Recorder", "t", WS_OVERLAPPEDWINDOW, 1, 2, 3, 4, nullptr, nullptr,
                                 kInstance, kCreateData);
        ASSERT_NE(window, nullptr);
        cell = headless::ChildWithId(window, 7);
        ASSERT_NE(cell, nullptr);
    }
    HWND window = nullptr;
    HWND cell = nullptr;
};

TEST_F(Headless, SetDlgItemIntWritesDecimalWithAMinusWhenSigned) {
    const struct {
        UINT value;
        BOOL is_signed;
        const char* text;
    } cases[] = {{0, TRUE, "0"},
                 {static_cast<UINT>(-56), TRUE, "-56"},
                 {65535, TRUE, "65535"},
                 {static_cast<UINT>(-1), FALSE, "4294967295"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(SetDlgItemInt(window, 7, c.value, c.is_signed));
        EXPECT_EQ(headless::WindowOf(cell).text, c.text);
    }
    EXPECT_FALSE(SetDlgItemInt(window, 8, 1, TRUE));  // no such item
}

TEST_F(Headless, GetDlgItemTextCopiesAtMostCountLessOneAndLeavesTheRest) {
    headless::TypeInto(cell, "ABCDEFGHIJKLMNOPQRST");
    char buffer[20];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetDlgItemTextA(window, 7, buffer, 16), 15u);
    EXPECT_EQ(std::string(buffer, 16), std::string("ABCDEFGHIJKLMNO") + '\0');
    EXPECT_EQ(std::string(buffer + 16, 4), "####");

    headless::TypeInto(cell, "Ab");
    EXPECT_EQ(GetDlgItemTextA(window, 7, buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 16), std::string("Ab\0DEFGHIJKLMNO", 15) + '\0');
}

// Activation and focus in the system's order: the window losing activation
// hears first, then the focus leaves it; the window gaining it hears next
// and, left to DefWindowProcA, takes the focus unless minimised. Setting the
// focus activates its top-level window; an owned box is active while it is up.
TEST_F(Headless, ActivationAndFocusFollowTheSystemsOrder) {
    seen.clear();
    headless::Activate(window);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(SetFocus(cell), window);
    EXPECT_EQ(GetFocus(), cell);
    EXPECT_EQ(GetDlgItem(window, 7), cell);
    EXPECT_TRUE(IsChild(window, cell));
    EXPECT_FALSE(IsChild(cell, window));

    seen.clear();
    headless::Activate(nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    MessageBoxA(window, "text", "caption", MB_OK);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), window);

    seen.clear();
    headless::Activate(nullptr);
    SetFocus(cell);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}));
    EXPECT_EQ(GetFocus(), cell);
    SetFocus(nullptr);
    SendMessageA(window, WM_ACTIVATE, MAKELONG(WA_ACTIVE, TRUE), 0);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Headless, EditControlsTellTheirLengthAndKeepTheirSelection) {
    headless::TypeInto(cell, "12345");
    EXPECT_EQ(SendMessageA(cell, WM_GETTEXTLENGTH, 0, 0), 5);
    const struct {
        WPARAM start;
        LPARAM end;
        int selection_start, selection_end;
    } cases[] = {{0, -1, 0, 5}, {1, 3, 1, 3}, {2, 99, 2, 5}};
    for (const auto& c : cases) {
        SendMessageA(cell, EM_SETSEL, c.start, c.end);
        const headless::Window& w = headless::WindowOf(cell);
        EXPECT_EQ(std::vector<int>({w.selection_start, w.selection_end}),
                  std::vector<int>({c.selection_start, c.selection_end}))
            << c.start << ", " << c.end;
    }
}

// Keys go over the selection and leave the caret after them; a backspace
// takes the selection, or the character before the caret; a tab does
// nothing.
TEST_F(Headless, EditControlsTypeOverTheirSelection) {
    const struct {
        WPARAM start;
        LPARAM end;
        std::vector<WPARAM> keys;
        const char* text;
    } cases[] = {
        {0, -1, {'7'}, "7"},
        {1, 3, {'x', 'y'}, "1xy45"},
        {5, 5, {VK_BACK, VK_BACK}, "123"},
        {2, 4, {VK_BACK, '\t'}, "125"},
        {0, 0, {VK_BACK, '+'}, "+12345"},
    };
    for (const auto& c : cases) {
        headless::TypeInto(cell, "12345");
        SendMessageA(cell, EM_SETSEL, c.start, c.end);
        for (WPARAM key : c.keys) SendMessageA(cell, WM_CHAR, key, 1);
        EXPECT_EQ(headless::WindowOf(cell).text, c.text) << c.start << ", " << c.end;
    }
    headless::TypeKeys(cell, "+7");
    EXPECT_EQ(headless::WindowOf(cell).text, "+7");
}

TEST_F(Headless, CreationAndDestructionReachTheProcedureInOrder) {
    EXPECT_EQ(seen, std::vector<UINT>{WM_CREATE});  // delivered before CreateWindowExA returned
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(popup, MF_STRING, 1, "&Go"));
    ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Menu"));
    ASSERT_TRUE(SetMenu(window, bar));

    ASSERT_TRUE(PostMessageA(window, WM_COMMAND, 1, 0));
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CREATE, WM_COMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_TRUE(headless::WindowOf(window).destroyed);
    EXPECT_TRUE(headless::WindowOf(cell).destroyed);
    EXPECT_TRUE(headless::MenuOf(bar).destroyed);
    EXPECT_TRUE(headless::MenuOf(popup).destroyed);
    EXPECT_FALSE(PostMessageA(window, WM_CLOSE, 0, 0));
}

TEST_F(Headless, WindowsKeepWhatTheyWereCreatedWith) {
    auto instance = reinterpret_cast<HINSTANCE>(0x400000);
    HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "x", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, window,
                                 reinterpret_cast<HMENU>(2001), instance, nullptr);
    const headless::Window& w = headless::WindowOf(child);
    EXPECT_EQ(w.text, "x");
    EXPECT_EQ(w.ex_style, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(w.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(w.id, 2001);
    EXPECT_EQ(w.x + w.y + w.width + w.height, 100);
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.y, 20);
    EXPECT_EQ(w.width, 30);
    EXPECT_EQ(w.height, 40);
    EXPECT_EQ(w.parent, window);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(instance));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Each argument reaches its own field of CREATESTRUCTA, whose order (cy
// before cx, y before x) is the reverse of the call's.
TEST_F(Headless, CreationDataReachesWmCreateFieldByField) {
    EXPECT_EQ(created.lpCreateParams, kCreateData);
    EXPECT_EQ(created.hInstance, kInstance);
    EXPECT_EQ(created.hMenu, nullptr);
    EXPECT_EQ(created.hwndParent, nullptr);
    EXPECT_EQ(created.x, 1);
    EXPECT_EQ(created.y, 2);
    EXPECT_EQ(created.cx, 3);
    EXPECT_EQ(created.cy, 4);
    EXPECT_EQ(created.style, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(created.dwExStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    const headless::Window& w = headless::WindowOf(window);
    EXPECT_EQ(w.x, 1);
    EXPECT_EQ(w.y, 2);
    EXPECT_EQ(w.width, 3);
    EXPECT_EQ(w.height, 4);
    EXPECT_EQ(w.ex_style, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(w.instance, kInstance);
}

// Brushes and fonts alike are deleted once; anything else isn't the
// stand-in's to delete.
TEST_F(Headless, DeleteObjectKnowsEveryObjectItMakes) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    EXPECT_EQ(headless::BrushColour(brush), 0x030201u);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)}) {
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_FALSE(DeleteObject(object));  // already deleted
    }
    EXPECT_TRUE(headless::FontOf(font).deleted);
    EXPECT_FALSE(DeleteObject(window));
    EXPECT_FALSE(DeleteObject(nullptr));
}

// An armed call fails on its nth call only, making nothing; a box notes a
// quit that would end it at once on Windows.
TEST_F(Headless, InjectedFailuresStrikeTheNthCallOnly) {
    headless::FailCall("CreateWindowExA", 2);
    headless::FailCall("CreatePopupMenu", 1);
    HWND first = CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr);
    HWND third = CreateWindowExA(0, "edit", "", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(headless::WindowOf(window).children.size(), 3u);  // the cell from WM_CREATE, first and third
    EXPECT_EQ(CreatePopupMenu(), nullptr);
    EXPECT_NE(CreatePopupMenu(), nullptr);

    MessageBoxA(nullptr, "before", "c", MB_OK);
    PostQuitMessage(0);
    MessageBoxA(nullptr, "after", "c", MB_OK);
    EXPECT_FALSE(headless::Boxes().at(0).quit_pending);
    EXPECT_TRUE(headless::Boxes().at(1).quit_pending);
}

// A reset forgets everything, the last error and the call log included.
TEST_F(Headless, ResetForgetsAllState) {
    headless::QueueDialogAnswer("x");
    MessageBoxA(window, "t", "c", MB_OK);
    SetLastError(ERROR_ACCESS_DENIED);
    headless::FailCall("CreateMenu", 1);
    headless::FailNextMove(ERROR_ACCESS_DENIED);
    headless::Reset();
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(headless::Calls().empty());
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_TRUE(headless::TopLevelWindows("Recorder").empty());
    EXPECT_EQ(headless::ClassNamed("Recorder"), nullptr);
    EXPECT_NE(CreateMenu(), nullptr);
    EXPECT_FALSE(MoveFileExW(L"/no-such-file", L"/no-such-target", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));  // not the armed fault's
    OPENFILENAMEW request = {};
    wchar_t file[8] = L"";
    request.lpstrFile = file;
    request.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameW(&request));  // the queued answer is gone: cancelled
}

// ---- Files ------------------------------------------------------------------

class HeadlessFiles : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        dir = ScratchDir();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The path as the calls take it: the host's, in wide characters.
    std::wstring At(const char* name) const { return Wide((dir / name).string()); }
    fs::perms Mode(const char* name) const { return fs::status(dir / name).permissions(); }

    fs::path dir;
};

TEST_F(HeadlessFiles, CreateFileOpensOnlyExistingFilesAndSaysWhyNot) {
    WriteBytes(dir / "f", Image{1});
    fs::create_directory(dir / "folder");
    const struct {
        std::wstring path;
        DWORD disposition;
        DWORD error;  // 0: opens
    } cases[] = {
        {At("f"), OPEN_EXISTING, 0},
        {At("missing"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {At("f") + L"/below", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {At("missing") + L"/below", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {At("folder"), OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {At("a<b"), CREATE_NEW, ERROR_INVALID_NAME},
        {At("f"), CREATE_NEW, ERROR_FILE_EXISTS},
        {At("f"), 2 /* CREATE_ALWAYS */, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        SetLastError(0);
        HANDLE file = CreateFileW(c.path.c_str(), DELETE, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr);
        if (c.error == 0) {
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(CloseHandle(file));
        } else {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

// Through a link, the file it points to, after "\\?\" as Windows puts it;
// too small a buffer gets the size needed with its NUL.
TEST_F(HeadlessFiles, FinalPathResolvesLinksAndAsksForRoom) {
    WriteBytes(dir / "real", Image{1});
    fs::create_symlink(dir / "real", dir / "link");
    HANDLE file = CreateFileW(At("link").c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::wstring real = L"\\\\?\\" + At("real");
    wchar_t path[4096];
    EXPECT_EQ(GetFinalPathNameByHandleW(file, path, 4096, 0), real.size());
    EXPECT_EQ(std::wstring(path), real);
    EXPECT_EQ(GetFinalPathNameByHandleW(file, path, static_cast<DWORD>(real.size()), 0), real.size() + 1);
    CloseHandle(file);

    // The prefixed name names the same file.
    file = CreateFileW(real.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

// A wide name is the host's name in UTF-8, whatever its script; a dialog's
// answer arrives as the same wide name.
TEST_F(HeadlessFiles, WideNamesAreTheHostsNamesInUtf8) {
    const std::string folder = "\xC5\x81ukasz \xD0\x96";  // "Łukasz Ж"
    fs::create_directory(dir / folder);
    WriteBytes(dir / folder / "Weapons.dat", Image{7});
    const std::wstring wide = At("") + L"\u0141ukasz \u0416/Weapons.dat";
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char byte = 0;
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, &byte, 1, &read, nullptr));
    EXPECT_EQ(byte, 7);
    CloseHandle(file);
    EXPECT_EQ(CreateFileW((At("") + L"Lukasz \u0416/Weapons.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);

    headless::QueueDialogAnswer((dir / folder / "Weapons.dat").string());
    wchar_t answer[260] = L"Weapons.dat";
    OPENFILENAMEW request = {};
    request.lpstrFile = answer;
    request.nMaxFile = 260;
    ASSERT_TRUE(GetSaveFileNameW(&request));
    EXPECT_EQ(std::wstring(answer), wide);
    EXPECT_EQ(headless::DialogRequests().at(0).file, "Weapons.dat");
}

// UTF-8 alone, as the door converts; too small a buffer is refused.
TEST_F(HeadlessFiles, WideCharToMultiByteGivesUtf8) {
    char bytes[16];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u0141a", -1, bytes, sizeof bytes, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes),
              "\xC5\x81"
              "a");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", -1, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(WideCharToMultiByte(437, 0, L"abc", -1, bytes, sizeof bytes, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The ANSI code pages the editor meets, the system's (CP_ACP) as set: a
// character the page lacks is its default, '?', and a byte that starts none
// is U+30FB in 932 and its own value in the single-byte pages.
TEST_F(HeadlessFiles, CodePagesConvertAsTheSystemsDo) {
    const struct {
        UINT code_page;
        std::string bytes;
        std::wstring wide;
        std::string back;
    } cases[] = {
        {1252, "caf\xE9 \x80\x81", L"caf\u00E9 \u20AC\u0081", "caf\xE9 \x80\x81"},
        {1251, "\xCC\xE5\xF7\x98", L"\u041C\u0435\u0447\u0098", "\xCC\xE5\xF7\x98"},
        {932, "\x95\x90\x8A\xED", L"\u6B66\u5668", "\x95\x90\x8A\xED"},
        {932, "\xF1 \xE9", L"\u30FB \u30FB", "\x81\x45 \x81\x45"},
        {1252, "?", L"\u03A9", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        headless::SetCodePage(c.code_page);
        wchar_t wide[16] = {};
        char bytes[16] = {};
        if (c.wide != L"\u03A9") {
            ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16),
                      static_cast<int>(c.wide.size()));
            EXPECT_EQ(std::wstring(wide, c.wide.size()), c.wide);
        }
        const int size =
            WideCharToMultiByte(CP_ACP, 0, c.wide.data(), static_cast<int>(c.wide.size()), bytes, 16, nullptr, nullptr);
        EXPECT_EQ(std::string(bytes, size), c.back);
    }
}

// An edit control holds Unicode: ANSI text goes in and out through the code
// page, and pasted text stays as it came, though the page lacks some of it.
TEST_F(HeadlessFiles, EditControlsHoldUnicodeAndSpeakTheCodePage) {
    headless::SetCodePage(932);
    HWND cell = CreateWindowExA(0, "edit", "\x95\x90\x8A\xED", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    wchar_t wide[8] = {};
    EXPECT_EQ(GetWindowTextLengthW(cell), 2);
    EXPECT_EQ(GetWindowTextW(cell, wide, 8), 2);
    EXPECT_EQ(std::wstring(wide), L"\u6B66\u5668");
    EXPECT_EQ(SendMessageA(cell, WM_GETTEXTLENGTH, 0, 0), 4);
    EXPECT_EQ(headless::WindowOf(cell).text, "\xE6\xAD\xA6\xE5\x99\xA8");  // UTF-8

    headless::Paste(cell, "\xC5\x81odz");  // "Łodz"
    EXPECT_EQ(GetWindowTextW(cell, wide, 8), 4);
    EXPECT_EQ(std::wstring(wide), L"\u0141odz");
    char bytes[8] = {};
    EXPECT_EQ(SendMessageA(cell, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(bytes)), 4);
    EXPECT_EQ(std::string(bytes), "?odz");
    EXPECT_EQ(GetWindowTextW(cell, wide, 3), 2);  // cut to the buffer, with its NUL
    EXPECT_EQ(std::wstring(wide), L"\u0141o");
}

// A folder without its owner's write bit takes no new name and loses none;
// a file made to go at its close goes.
TEST_F(HeadlessFiles, AClosedFolderTakesNoNameAndAFileMadeToGoGoesAtItsClose) {
    HANDLE file = CreateFileW(At("doomed").c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(dir / "doomed"));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(fs::exists(dir / "doomed"));

    WriteBytes(dir / "f", Image{1});
    fs::permissions(dir, fs::perms(0555));
    SetLastError(0);
    EXPECT_EQ(CreateFileW(At("new").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(At("f").c_str()));
    EXPECT_FALSE(MoveFileExW(At("f").c_str(), At("g").c_str(), 0));
    EXPECT_FALSE(CreateHardLinkW(At("g").c_str(), At("f").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(dir / "f"), Image{1});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

// A second name, by a link or a copy, only where nothing has it (a copy
// over a file that isn't read-only when asked); a copy keeps the bytes,
// attributes and last write time.
TEST_F(HeadlessFiles, ALinkOrACopyTakesOnlyANameThatIsFree) {
    WriteBytes(dir / "f", Image{1, 2});
    ASSERT_TRUE(SetFileAttributesW(At("f").c_str(), FILE_ATTRIBUTE_HIDDEN));
    const auto written_at = fs::file_time_type::clock::now() - std::chrono::hours(30);
    fs::last_write_time(dir / "f", written_at);
    WriteBytes(dir / "taken", Image{9});
    WriteBytes(dir / "read-only", Image{9});
    fs::permissions(dir / "read-only", fs::perms(0444));
    const struct {
        const char* name;
        bool link;
        const char* to;
        BOOL fail_if_exists;
        DWORD error;  // 0: made
    } cases[] = {
        {"a link", true, "link", FALSE, 0},
        {"a link over a file", true, "taken", FALSE, ERROR_ALREADY_EXISTS},
        {"a link to a name Windows refuses", true, "a|b", FALSE, ERROR_INVALID_NAME},
        {"a copy", false, "copy", TRUE, 0},
        {"a copy over a file, refused", false, "taken", TRUE, ERROR_FILE_EXISTS},
        {"a copy over a file", false, "taken", FALSE, 0},
        {"a copy over a read-only file", false, "read-only", FALSE, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        const BOOL made = c.link ? CreateHardLinkW(At(c.to).c_str(), At("f").c_str(), nullptr)
                                 : CopyFileW(At("f").c_str(), At(c.to).c_str(), c.fail_if_exists);
        EXPECT_EQ(made != 0, c.error == 0);
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        EXPECT_EQ(ReadBytes(dir / c.to), (Image{1, 2}));
        EXPECT_EQ(fs::last_write_time(dir / c.to), written_at);
        EXPECT_EQ(fs::equivalent(dir / c.to, dir / "f"), c.link);
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(At(c.to).c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        FindClose(search);
        EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    }
    EXPECT_EQ(ReadBytes(dir / "read-only"), Image{9});
}

// A pattern lists each entry its last part matches, one a call, then says
// there are no more; one that matches nothing finds no file.
TEST_F(HeadlessFiles, ASearchListsWhatItsPatternMatches) {
    for (const char* name : {"W.dat.1.tmp", "W.dat.22.tmp", "W.dat", "X.tmpx"}) WriteBytes(dir / name, Image{1});
    std::vector<std::string> listed;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(At("W.dat.*.tmp").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do listed.push_back(std::string(found.cFileName, found.cFileName + std::wcslen(found.cFileName)));
    while (FindNextFileW(search, &found));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"W.dat.1.tmp", "W.dat.22.tmp"}));
    EXPECT_EQ(FindFirstFileW(At("*.csv").c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(At("missing/*").c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Attributes and the creation time are the file's, wherever its name goes;
// READONLY is its owner's write bit. Times are set only through a handle
// that may write them.
TEST_F(HeadlessFiles, AttributesAndTimesStayWithTheFile) {
    WriteBytes(dir / "f", Image{1});
    const auto info = [this](const char* name) {
        HANDLE file = CreateFileW(At(name).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        BY_HANDLE_FILE_INFORMATION got = {};
        EXPECT_TRUE(GetFileInformationByHandle(file, &got));
        CloseHandle(file);
        return got;
    };
    EXPECT_EQ(info("f").dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(SetFileAttributesW(At("f").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Mode("f") & fs::perms::owner_write, fs::perms::none);
    ASSERT_TRUE(MoveFileExW(At("f").c_str(), At("g").c_str(), 0));
    EXPECT_EQ(info("g").dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(At("g").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(info("g").dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_NE(Mode("g") & fs::perms::owner_write, fs::perms::none);

    const FILETIME created = {0x11112222, 0x01D00000}, written = {0x33334444, 0x01D10000};
    HANDLE asking = CreateFileW(At("g").c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(SetFileTime(asking, &created, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(asking);
    HANDLE writing = CreateFileW(At("g").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(writing, &created, nullptr, &written));
    CloseHandle(writing);
    const BY_HANDLE_FILE_INFORMATION got = info("g");
    EXPECT_EQ(got.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
    EXPECT_EQ(got.ftCreationTime.dwHighDateTime, created.dwHighDateTime);
    EXPECT_EQ(got.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(got.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
}

// A process handle is signalled once its process has ended; no process has
// the id of one that is gone.
TEST_F(HeadlessFiles, AProcessIsSeenToEnd) {
    HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(WaitForSingleObject(self, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(self);
    const pid_t child = fork();
    if (child == 0) _exit(0);
    HANDLE ending = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child));
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(WaitForSingleObject(ending, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(ending);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(HeadlessFiles, DeleteRefusesReadOnlyFilesAndFolders) {
    WriteBytes(dir / "f", Image{1});
    WriteBytes(dir / "read-only", Image{1});
    fs::permissions(dir / "read-only", fs::perms(0444));
    fs::create_directory(dir / "folder");
    EXPECT_TRUE(DeleteFileW(At("f").c_str()));
    EXPECT_FALSE(fs::exists(dir / "f"));
    for (const char* name : {"read-only", "folder"}) {
        SetLastError(0);
        EXPECT_FALSE(DeleteFileW(At(name).c_str())) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    EXPECT_FALSE(DeleteFileW(At("f").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A move replaces an existing file only when asked to, and never a
// read-only one; what it moves keeps its own bytes and mode.
TEST_F(HeadlessFiles, MoveReplacesOnlyWhenAskedAndNotReadOnlyFiles) {
    const struct {
        const char* name;
        bool target_exists;
        fs::perms target_mode;
        DWORD flags;
        DWORD error;  // 0: moved
    } cases[] = {
        {"to a new name", false, fs::perms(0644), 0, 0},
        {"over a file", true, fs::perms(0644), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, 0},
        {"over a file, not asked", true, fs::perms(0644), 0, ERROR_ALREADY_EXISTS},
        {"over a read-only file", true, fs::perms(0444), MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "to");
        WriteBytes(dir / "from", Image{1, 2});
        fs::permissions(dir / "from", fs::perms(0600));
        if (c.target_exists) {
            WriteBytes(dir / "to", Image{9});
            fs::permissions(dir / "to", c.target_mode);
        }
        SetLastError(0);
        EXPECT_EQ(MoveFileExW(At("from").c_str(), At("to").c_str(), c.flags), c.error == 0);
        if (c.error == 0) {
            EXPECT_FALSE(fs::exists(dir / "from"));
            EXPECT_EQ(ReadBytes(dir / "to"), (Image{1, 2}));
            EXPECT_EQ(Mode("to"), fs::perms(0600));
        } else {
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(ReadBytes(dir / "from"), (Image{1, 2}));
            EXPECT_EQ(ReadBytes(dir / "to"), Image{9});
        }
        fs::permissions(dir / "to", fs::perms(0644));
    }
    EXPECT_FALSE(MoveFileExW(At("missing").c_str(), At("to").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
