/*
 * Builds the main window's menu bar from two fixed item tables, appending the File popup and then
 * the Help popup, and attaches the bar last. CreateMainMenu returns false as soon as any step
 * fails.
 */
#include "menu.h"

#include "ids.h"
#include "texts.h"

namespace {

struct MenuItem {
    UINT flags;
    int id;
    const char* text;
};

// The separator's text is null, as MF_SEPARATOR takes none.
constexpr MenuItem kFileItems[] = {
    {MF_STRING, IDM_OPEN, TEXT_MENU_OPEN},
    {MF_STRING, IDM_SAVE, TEXT_MENU_SAVE},
    {MF_SEPARATOR, IDM_SEPARATOR, nullptr},
    {MF_STRING, IDM_EXIT, TEXT_MENU_EXIT},
};

constexpr MenuItem kHelpItems[] = {
    {MF_STRING, IDM_ABBREVIATIONS, TEXT_MENU_ABBREVIATIONS},
    {MF_STRING, IDM_ABOUT, TEXT_MENU_ABOUT},
};

template <std::size_t N>
bool AppendPopup(HMENU bar, const MenuItem (&items)[N], const char* title) {
    HMENU popup = CreatePopupMenu();
    if (!popup) return false;
    for (const MenuItem& item : items)
        if (!AppendMenuA(popup, item.flags, static_cast<UINT_PTR>(item.id), item.text)) return false;
    return AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
}

}  // namespace

bool CreateMainMenu(HWND window) {
    HMENU bar = CreateMenu();
    // The && chain stops at the first failure, so the bar is attached only once both popups are on
    // it.
    return bar && AppendPopup(bar, kFileItems, TEXT_MENU_FILE) && AppendPopup(bar, kHelpItems, TEXT_MENU_HELP) &&
           SetMenu(window, bar);
}
