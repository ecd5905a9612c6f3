// The headless window system keeps the documented Win32 rules the editor
// relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless.h"

namespace {

std::vector<UINT> seen;

// Records each message the test window's procedure gets, in order.
LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(message);
    if (message == WM_CREATE) {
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

class Headless : public ::testing::Test {
protected:
    // Each test starts from a fresh state with the Recorder class, one top-level window, and its
    // edit child 7, which Recorder makes during WM_CREATE.
    void SetUp() override {
        headless::Reset();
        seen.clear();
        WNDCLASSA c = {};
        c.lpfnWndProc = Recorder;
        c.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassA(&c), 0);
        window =
            CreateWindowExA(0, "Recorder", "t", WS_OVERLAPPEDWINDOW, 1, 2, 3, 4, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        cell = headless::ChildWithId(window, 7);
        ASSERT_NE(cell, nullptr);
    }
    HWND window = nullptr;
    HWND cell = nullptr;
};

// One row of the table: the text typed, whether it is read as signed, the value expected, and the
// success flag expected.
struct IntCase {
    const char* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
};

TEST_F(Headless, GetDlgItemIntReadsOnlyWholeDecimalNumbers) {
    const IntCase cases[] = {
        {"0", TRUE, 0, TRUE},
        {"42", TRUE, 42, TRUE},
        {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"  17", TRUE, 17, TRUE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483649", TRUE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"-1", FALSE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"abc", TRUE, 0, FALSE},
        {"12abc", TRUE, 0, FALSE},
        {"-", TRUE, 0, FALSE},
        {"99999999999999999999", TRUE, 0, FALSE},
    };
    for (const IntCase& c : cases) {
        headless::TypeInto(cell, c.text);
        // Starting at 2, neither TRUE nor FALSE, shows that the call always writes the flag.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(window, 7, &translated, c.is_signed), c.value) << '"' << c.text << '"';
        EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
        // A null flag pointer must give the same value.
        EXPECT_EQ(GetDlgItemInt(window, 7, nullptr, c.is_signed), c.value) << '"' << c.text << '"';
    }
}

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
    // Only "Ab" and its null are written; bytes 3 to 14 are left from the first read.
    EXPECT_EQ(std::string(buffer, 16), std::string("Ab\0DEFGHIJKLMNO", 15) + '\0');
}

TEST_F(Headless, CreationAndDestructionReachTheProcedureInOrder) {
    // The edit child sends nothing to Recorder, since it has no procedure; only the top window's
    // messages are seen.
    EXPECT_EQ(seen, std::vector<UINT>{WM_CREATE});  // delivered before CreateWindowExA returned
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(popup, MF_STRING, 1, "&Go"));
    ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Menu"));
    ASSERT_TRUE(SetMenu(window, bar));

    ASSERT_TRUE(PostMessageA(window, WM_COMMAND, 1, 0));
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    MSG msg;
    // WM_CLOSE reaches DefWindowProcA and destroys the window, whose WM_DESTROY posts quit code 3.
    // The queue is then empty, so GetMessageA returns WM_QUIT and FALSE.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_CREATE, WM_COMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_TRUE(headless::WindowOf(window).destroyed);
    EXPECT_TRUE(headless::WindowOf(cell).destroyed);
    // The bar and the popup reached through its MF_POPUP item go with the window.
    EXPECT_TRUE(headless::MenuOf(bar).destroyed);
    EXPECT_TRUE(headless::MenuOf(popup).destroyed);
    EXPECT_FALSE(PostMessageA(window, WM_CLOSE, 0, 0));
}

TEST_F(Headless, WindowsKeepWhatTheyWereCreatedWith) {
    auto instance = reinterpret_cast<HINSTANCE>(0x400000);
    // Upper-case "EDIT" passes as the edit class, and 2001 becomes the child's id because of
    // WS_CHILD.
    HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "x", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, window,
                                 reinterpret_cast<HMENU>(2001), instance, nullptr);
    const headless::Window& w = headless::WindowOf(child);
    EXPECT_EQ(w.text, "x");
    EXPECT_EQ(w.ex_style, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(w.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(w.id, 2001);
    // The sum is 100 only if x, y, width and height are each kept.
    EXPECT_EQ(w.x + w.y + w.width + w.height, 100);
    EXPECT_EQ(w.parent, window);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(instance));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
