#include "commands.h"

#include "file_open_save.h"
#include "grid_check.h"
#include "grid_transfer.h"
#include "ids.h"
#include "texts.h"

namespace {

// Only a completed load refills the grid, so a cancelled or failed Open
// keeps what was typed.
void OnOpen(HWND window) {
    if (DoFileOpenSave(window, kModeOpen) == kFileDone) FillGrid(window);
}

// A value the file can't hold stops the Save before the dialog, so nothing
// is written and the table keeps what it had.
void OnSave(HWND window) {
    if (!CheckGrid(window)) return;
    ReadGrid(window);
    DoFileOpenSave(window, kModeSave);
}

void OnExit(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

// The help boxes have no owner, so the editor stays usable beside them.
void OnAbout() { MessageBoxA(nullptr, TEXT_ABOUT, TEXT_ABOUT_CAPTION, MB_OK); }
void OnAbbreviations() { MessageBoxA(nullptr, TEXT_ABBREVIATIONS, TEXT_ABBREVIATIONS_CAPTION, MB_OK); }

}  // namespace

void OnCommand(HWND window, int id) {
    switch (id) {
    case IDM_OPEN: OnOpen(window); break;
    case IDM_SAVE: OnSave(window); break;
    case IDM_EXIT: OnExit(window); break;
    case IDM_ABOUT: OnAbout(); break;
    case IDM_ABBREVIATIONS: OnAbbreviations(); break;
    default: break;
    }
}
