// What tests see of the headless stand-in: the windows and menus it holds,
// the dialogs and boxes the program asked for, answers to queue for the
// dialogs, a hook that keeps an empty message loop moving, and faults of the
// file calls.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless_win32.h"

namespace headless {

struct Window {
    std::string class_name;
    std::string text;  // in UTF-8: the Unicode text the window holds
    DWORD style = 0;
    DWORD ex_style = 0;
    int id = 0;  // the child identifier, from CreateWindowExA's menu argument
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    WNDPROC procedure = nullptr;                 // null for the built-in edit class
    HFONT font = nullptr;                        // from WM_SETFONT
    int left_margin = 0, right_margin = 0;       // from EM_SETMARGINS
    int selection_start = 0, selection_end = 0;  // from EM_SETSEL
    int show = -1;                               // last ShowWindow command, -1 before any
    bool updated = false;
    bool destroyed = false;
    std::vector<HWND> children;  // in creation order
};

struct MenuItem {
    UINT flags;
    UINT_PTR id_or_popup;
    std::string text;
};

struct Menu {
    bool popup;
    bool destroyed = false;
    std::vector<MenuItem> items;
};

struct Font {
    int height;
    int weight;
    DWORD charset;
    DWORD pitch_and_family;
    std::string face;
    bool deleted = false;
};

struct RegisteredClass {
    WNDCLASSA fields;
    std::string name;
};

// One file dialog request, copied when it was made; its texts in UTF-8.
struct DialogRequest {
    bool save;
    OPENFILENAMEW fields;
    std::string filter;       // every character up to and including the closing double NUL
    std::string file;         // the buffer's text when the dialog opened
    std::string default_ext;  // lpstrDefExt's text
};

struct Box {
    HWND owner;
    std::string text;  // as the program gave them, in the code page
    std::string caption;
    UINT style;
    // A quit message was pending when the box came up: on Windows its modal
    // loop would take it and end the box before anyone could read it.
    bool quit_pending;
};

// Forgets every window, menu, class, brush, font, message, request, box,
// armed fault and held file, the call log and the last error, and makes
// 1252 the code page again.
void Reset();

// The system's ANSI code page from now: 932, 1251 or 1252.
void SetCodePage(UINT code_page);

const Window& WindowOf(HWND window);
const Menu& MenuOf(HMENU menu);
const Font& FontOf(HFONT font);
const RegisteredClass* ClassNamed(const std::string& name);
COLORREF BrushColour(HBRUSH brush);
HICON StockApplicationIcon();

// Top-level windows of a class, oldest first, destroyed ones included.
std::vector<HWND> TopLevelWindows(const std::string& class_name);

// The child of `parent` with identifier `id`, or null.
HWND ChildWithId(HWND parent, int id);

// What a user typing into a control would leave as its text, given in the
// code page.
void TypeInto(HWND control, const std::string& text);
// As a person pastes over an edit control's whole text: `text` (UTF-8) as
// the clipboard's Unicode text, which the control keeps as it is, tabs and
// characters the code page lacks too.
void Paste(HWND control, const std::string& text);
// As a person types over an edit control's text: all of it selected, a
// backspace, then one WM_CHAR a byte (a tab among them is dropped, as the
// real control drops it).
void TypeKeys(HWND control, const std::string& text);

// Makes `window` the active window, or, with null, one of another
// program's: WM_ACTIVATE goes to the window losing activation, the focus
// leaves it, then WM_ACTIVATE goes to the one gaining it. A box or dialog
// with an owner is active while it is up and its owner is again after.
void Activate(HWND window);

// Each dialog takes the next queued answer: a path in UTF-8, or nullopt for
// Cancel. With none queued the dialog is cancelled. A path longer than the
// request's buffer fails the dialog with FNERR_BUFFERTOOSMALL.
void QueueDialogAnswer(std::optional<std::string> path);
const std::vector<DialogRequest>& DialogRequests();
const std::vector<Box>& Boxes();

// The names of the API calls made, in order, for checking sequences.
const std::vector<std::string>& Calls();

// Called by GetMessageA whenever the queue is empty; it posts the next step
// of a test. A loop with an empty queue and no handler is a test bug, and
// aborts rather than hanging.
void SetIdleHandler(std::function<void()> handler);

// The nth call from now (1: the next) of `call` fails. CreateWindowExA,
// CreateMenu, CreatePopupMenu, AppendMenuA and SetMenu fail as when the
// system is out of window handles: they make nothing and return null or
// FALSE. WriteFile, FlushFileBuffers and ReadFile fail as on a full disk or
// a lost device (ERROR_DISK_FULL), writing or reading nothing; CloseHandle
// of a file opened for writing (the only close with bytes to lose) closes
// it and then fails so.
void FailCall(const std::string& call, int nth);

// The next MoveFileExW fails with `error` and moves nothing.
void FailNextMove(DWORD error);

// The file read next ends after `bytes` bytes, whatever its length said, as
// when it shrinks while it is read; its close disarms this.
void ShrinkWhileRead(DWORD bytes);

// Another program holds the file at `path` open, sharing reading and
// writing but not deletion: opening it for DELETE, replacing it, moving onto
// it and deleting it fail with ERROR_SHARING_VIOLATION.
void HoldOpen(const std::string& path);

}  // namespace headless
