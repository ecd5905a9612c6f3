/*
 * Registers the main class, creates the window and runs its message loop, returning 1 when either
 * setup step fails.
 */
#include "main_window.h"
#include "texts.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    if (!RegisterMainClass(instance)) return 1;
    HWND window = CreateMainWindow(instance);
    if (!window) {
        MessageBoxA(nullptr, TEXT_NOT_CREATED, TEXT_NOT_CREATED_CAPTION, MB_ICONWARNING | MB_OK);
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    return RunMessageLoop();
}
