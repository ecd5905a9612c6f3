// The baseline for start-up under Wine: a bare window that creates 665 edit
// controls in WM_CREATE and nothing else.
#include <windows.h>

namespace {

constexpr int kCells = 665;
// Cells are laid out 25 to a row, so 665 cells fill 26 full rows plus 15 cells on a 27th.
constexpr int kPerRow = 25;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Cell n sits at x = 5 + 40·(n mod 25), y = 5 + 25·(n / 25); the last, n = 664, lands at
        // (565, 655), inside the 1030×725 window. Control IDs run 1 to 665, so none is 0.
        for (int n = 0; n < kCells; ++n)
            CreateWindowExA(WS_EX_CLIENTEDGE, "edit", "", WS_CHILD | WS_VISIBLE, 5 + 40 * (n % kPerRow),
                            5 + 25 * (n / kPerRow), 35, 20, window, reinterpret_cast<HMENU>(INT_PTR{n + 1}), nullptr,
                            nullptr);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSA c = {};
    c.lpfnWndProc = BareProc;
    c.hInstance = instance;
    c.lpszClassName = "BareGrid";
    if (!RegisterClassA(&c)) return 1;
    HWND window = CreateWindowExA(0, "BareGrid", "Bare grid", WS_OVERLAPPEDWINDOW, 100, 10, 1030, 725, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG msg;
    // The loop stops at WM_QUIT (0) and also on the error value -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
