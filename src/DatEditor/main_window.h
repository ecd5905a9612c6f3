// The main window: its class, its creation, its procedure and the loop.
#pragma once

#include "platform.h"

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the background brush, loads the icon and registers the class.
bool RegisterMainClass(HINSTANCE instance);

// The window, with its menu and grid built during creation; null on failure.
HWND CreateMainWindow(HINSTANCE instance);

// Dispatches until the quit message and returns its code.
int RunMessageLoop();
