#include "main_window.h"

#include "cell_focus.h"
#include "commands.h"
#include "grid_layout.h"
#include "menu.h"
#include "texts.h"

namespace {

constexpr COLORREF kBackground = RGB(192, 192, 192);
constexpr int kWindowX = 100, kWindowY = 10, kWindowWidth = 1030, kWindowHeight = 725;

// The cells' font lives as long as the window: made before the cells, and
// deleted once they are gone (WM_NCDESTROY comes after the children's
// destruction).
HFONT cell_font = nullptr;

// Whether the window was created whole. One that wasn't is destroyed
// without posting the quit, which would end WinMain's box before it shows.
bool window_whole = false;

// A window without its menu or a cell (the system out of window handles)
// would save a missing cell as 0 over real data, so it is not made at all.
bool OnCreate(HWND window) {
    if (!CreateMainMenu(window)) return false;
    cell_font = CreateCellFont();
    return CreateGrid(window, cell_font);
}

void OnDestroy() {
    if (window_whole) PostQuitMessage(0);
}

// As the dialog manager does: the focused cell is kept while another window
// is active and given back after. A minimised window takes no focus; its
// restore sets the focus to it, which WM_SETFOCUS hands on.
LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE)
        RememberFocusedCell(window);
    else if (!HIWORD(wParam) && RestoreFocusedCell(window))
        return 0;
    return DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
}

// Wine leaves a window it minimises active, so the cell is kept then too.
void OnSize(HWND window, WPARAM kind) {
    if (kind == SIZE_MINIMIZED) RememberFocusedCell(window);
}

void OnNcDestroy() {
    DeleteObject(cell_font);
    cell_font = nullptr;
}

}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: window_whole = OnCreate(window); return window_whole ? 0 : -1;
    case WM_COMMAND: OnCommand(window, LOWORD(wParam)); return 0;
    case WM_ACTIVATE: return OnActivate(window, wParam, lParam);
    case WM_SETFOCUS: RestoreFocusedCell(window); return 0;
    case WM_SIZE: OnSize(window, wParam); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterMainClass(HINSTANCE instance) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = WndProc;
    window_class.hInstance = instance;
    window_class.hbrBackground = CreateSolidBrush(kBackground);
    window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    window_class.lpszClassName = TEXT_CLASS_NAME;
    return RegisterClassA(&window_class) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
    return CreateWindowExA(0, TEXT_CLASS_NAME, TEXT_WINDOW_TITLE, WS_OVERLAPPEDWINDOW, kWindowX, kWindowY, kWindowWidth,
                           kWindowHeight, nullptr, nullptr, instance, nullptr);
}

// GetMessageA's -1 can't arise without a window filter; should it, the loop
// ends rather than spinning.
int RunMessageLoop() {
    MSG msg = {};
    BOOL got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
