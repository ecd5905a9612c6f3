// The in-memory window system: the documented behaviour of the Win32 window,
// menu, font, box and dialog calls the editor makes. One thread, no drawing.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "headless_state.h"

using headless::internal::Current;
using headless::internal::Failing;
using headless::internal::Known;
using headless::internal::Log;
using headless::internal::Lookup;
using headless::internal::Utf8Of;
using headless::internal::WideOf;

namespace {

// Compared case-insensitively by IsEditClass, so "EDIT" and "Edit" also make edit controls; an
// edit window has no procedure, and SendMessageA answers its messages itself.
constexpr char kEditClass[] = "edit";

// The one icon handle LoadIconA and StockApplicationIcon hand out; its address is all that
// matters.
HICON__ application_icon;

// A handle the state knows and that has not been destroyed; anything else comes back null, so
// callers can treat stale and foreign handles alike.
HWND__* Live(HWND window) {
    HWND__* w = Lookup(Current().windows, window);
    return w && !w->destroyed ? w : nullptr;
}

HMENU__* LiveMenu(HMENU menu) {
    HMENU__* m = Lookup(Current().menus, menu);
    return m && !m->destroyed ? m : nullptr;
}

// The live child of `window` with control id `id`, or null when the parent or the child is gone.
HWND__* Item(HWND window, int id) { return Live(headless::ChildWithId(window, id)); }

// An ANSI text in the system's code page as a window keeps it, and back.
std::string FromAnsi(LPCSTR text) {
    return Utf8Of(headless::internal::DecodeCodePage(Current().code_page, text ? text : ""));
}
std::string ToAnsi(const std::string& text) {
    return headless::internal::EncodeCodePage(Current().code_page, WideOf(text));
}

// Marks the menu destroyed before going into its popups, so a popup reached a second time is no
// longer live and is skipped.
void DestroyMenuTree(HMENU menu) {
    HMENU__* m = LiveMenu(menu);
    if (!m) return;
    m->destroyed = true;
    for (const headless::MenuItem& item : m->items)
        if (item.flags & MF_POPUP) DestroyMenuTree(reinterpret_cast<HMENU>(item.id_or_popup));
}

// An object not yet deleted is deleted, once.
template <typename Object>
bool DeleteOnce(Object* object) {
    if (!object || object->deleted) return false;
    object->deleted = true;
    return true;
}

// Exactly four characters, each lowered and compared with "edit".
bool IsEditClass(const std::string& name) {
    return name.size() == 4 &&
           std::equal(name.begin(), name.end(), kEditClass, [](char a, char b) { return std::tolower(a) == b; });
}

// Follows parent links to the window with none; owners are not parents here, so a box's owner
// plays no part.
HWND TopLevelOf(HWND window) {
    while (window && window->parent) window = window->parent;
    return window;
}

// The box or dialog takes activation from its owner while it is up.
template <typename Run>
auto Modal(HWND owner, Run run) {
    // Only a live owner is deactivated and reactivated; with a null or destroyed owner the focus
    // and active window are left alone.
    const bool owned = Live(owner) != nullptr;
    if (owned) headless::Activate(nullptr);
    auto result = run();
    if (owned) headless::Activate(owner);
    return result;
}

BOOL RunFileDialog(OPENFILENAMEW* request, bool save) {
    auto& s = Current();
    // The request is recorded even when no answer is queued, so tests can check what was asked for
    // after a cancelled dialog.
    headless::DialogRequest copy{save, *request, {}, {}, {}};
    if (const WCHAR* f = request->lpstrFilter) {
        std::size_t n = 0;
        while (f[n] != L'\0' || f[n + 1] != L'\0') ++n;
        copy.filter = Utf8Of(std::wstring_view(f, n + 2));
    }
    if (request->lpstrFile) copy.file = Utf8Of(request->lpstrFile);
    if (request->lpstrDefExt) copy.default_ext = Utf8Of(request->lpstrDefExt);
    s.requests.push_back(copy);

    // Reset on every call; only the too-small-buffer case below sets it, so a cancel leaves
    // CommDlgExtendedError at 0.
    s.dialog_error = 0;
    // No queued answer and a queued empty optional both act as the user cancelling.
    if (s.dialog_answers.empty()) return FALSE;
    std::optional<std::string> answer = s.dialog_answers.front();
    s.dialog_answers.pop_front();
    if (!answer) return FALSE;
    const std::wstring path = WideOf(*answer);
    // Too long for the buffer: its first two bytes take the size it needs.
    if (path.size() + 1 > request->nMaxFile) {
        s.dialog_error = FNERR_BUFFERTOOSMALL;
        if (request->nMaxFile > 0) request->lpstrFile[0] = static_cast<WCHAR>(path.size() + 1);
        return FALSE;
    }
    std::wmemcpy(request->lpstrFile, path.c_str(), path.size() + 1);
    return TRUE;
}

}  // namespace

// ---- Test-facing ----------------------------------------------------------

namespace headless {

const Window& WindowOf(HWND window) { return Known(Current().windows, window, "window"); }
const Menu& MenuOf(HMENU menu) { return Known(Current().menus, menu, "menu"); }
const Font& FontOf(HFONT font) { return Known(Current().fonts, font, "font"); }

const RegisteredClass* ClassNamed(const std::string& name) {
    for (const RegisteredClass& c : Current().classes)
        if (c.name == name) return &c;
    return nullptr;
}

COLORREF BrushColour(HBRUSH brush) { return Known(Current().brushes, brush, "brush").colour; }
HICON StockApplicationIcon() { return &application_icon; }

// Matches the class name exactly and does not skip destroyed windows.
std::vector<HWND> TopLevelWindows(const std::string& class_name) {
    std::vector<HWND> found;
    for (auto& w : Current().windows)
        if (!w->parent && w->class_name == class_name) found.push_back(w.get());
    return found;
}

HWND ChildWithId(HWND parent, int id) {
    HWND__* p = Live(parent);
    if (!p) return nullptr;
    for (HWND child : p->children)
        if (child->id == id && !child->destroyed) return child;
    return nullptr;
}

void TypeInto(HWND control, const std::string& text) {
    // Goes through SendMessageA, so a window with a procedure gets the WM_SETTEXT itself, and an
    // edit control keeps its selection as it was.
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Sets the text directly, without a message, and puts the caret after the last character, counted
// in UTF-16 units, as WM_CHAR and EM_SETSEL count.
void Paste(HWND control, const std::string& text) {
    HWND__* w = Live(control);
    if (!w) return;
    w->text = text;
    w->selection_start = w->selection_end = static_cast<int>(WideOf(text).size());
}

// Select all, one backspace to clear it, then each byte of `text` as its own WM_CHAR, decoded
// through the code page as the control reads keys.
void TypeKeys(HWND control, const std::string& text) {
    SendMessageA(control, EM_SETSEL, 0, -1);
    SendMessageA(control, WM_CHAR, VK_BACK, 1);
    for (char c : text) SendMessageA(control, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void Activate(HWND window) {
    auto& s = Current();
    HWND previous = s.active;
    if (window == previous) return;
    // The new window is recorded before any message goes out. When the WM_ACTIVATE below makes
    // DefWindowProcA call SetFocus, that SetFocus finds its top-level window already active and
    // does not call back into Activate.
    s.active = window;
    if (previous) SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    // A focus left in another top-level window is dropped before the new window hears it is
    // active.
    if (s.focus && TopLevelOf(s.focus) != window) SetFocus(nullptr);
    if (window) SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
}

void QueueDialogAnswer(std::optional<std::string> path) { Current().dialog_answers.push_back(std::move(path)); }
const std::vector<DialogRequest>& DialogRequests() { return Current().requests; }
const std::vector<Box>& Boxes() { return Current().boxes; }
void SetIdleHandler(std::function<void()> handler) { Current().idle = std::move(handler); }

}  // namespace headless

// ---- Windows --------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour) {
    Log("CreateSolidBrush");
    Current().brushes.push_back(std::make_unique<HBRUSH__>(HBRUSH__{colour}));
    return Current().brushes.back().get();
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    Log("LoadIconA");
    // Only a null instance with IDI_APPLICATION, compared as a pointer, yields the icon; any other
    // request gets null.
    return instance == nullptr && name == IDI_APPLICATION ? &application_icon : nullptr;
}

WORD RegisterClassA(const WNDCLASSA* window_class) {
    Log("RegisterClassA");
    auto& s = Current();
    // A class with no name, no procedure, or a name already registered, compared case-sensitively,
    // is refused with 0.
    if (!window_class->lpszClassName || !window_class->lpfnWndProc || headless::ClassNamed(window_class->lpszClassName))
        return 0;
    s.classes.push_back({*window_class, window_class->lpszClassName});
    // The kept copy's name pointer is aimed at the record's own string rather than at the
    // caller's.
    s.classes.back().fields.lpszClassName = s.classes.back().name.c_str();
    // The count serves as the atom, so the first class gets 1 and a success is never 0.
    return static_cast<WORD>(s.classes.size());
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID create_data) {
    Log("CreateWindowExA");
    if (Failing("CreateWindowExA")) return nullptr;
    auto& s = Current();
    const headless::RegisteredClass* registered = class_name ? headless::ClassNamed(class_name) : nullptr;
    if (!class_name || (!registered && !IsEditClass(class_name))) return nullptr;
    HWND__* p = nullptr;
    // A given parent must be live; a null parent makes a top-level window.
    if (parent && !(p = Live(parent))) return nullptr;

    auto w = std::make_unique<HWND__>();
    w->class_name = class_name;
    w->text = FromAnsi(text);
    w->style = style;
    w->ex_style = ex_style;
    w->x = x, w->y = y, w->width = width, w->height = height;
    w->parent = parent;
    w->instance = instance;
    w->procedure = registered ? registered->fields.lpfnWndProc : nullptr;
    // As in Win32, the menu argument is a control id for a child window and a menu handle for any
    // other.
    if (style & WS_CHILD)
        w->id = static_cast<int>(reinterpret_cast<UINT_PTR>(menu_or_id));
    else
        w->menu = menu_or_id;
    HWND window = w.get();
    // The window is stored and linked to its parent before WM_CREATE, so children created inside
    // WM_CREATE find it live and join it.
    s.windows.push_back(std::move(w));
    if (p) p->children.push_back(window);

    // Fields in CREATESTRUCTA's declared order: create data, instance, menu, parent, cy, cx, y, x,
    // style, name, class, extended style.
    CREATESTRUCTA create{create_data, instance,   menu_or_id, parent, height, width, y, x, static_cast<LONG>(style),
                         text,        class_name, ex_style};
    // Only -1 from WM_CREATE undoes the creation; an edit control's WM_CREATE falls to the default
    // case and returns 0.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

// WM_DESTROY reaches the window before its children go, and WM_NCDESTROY
// after, as on Windows.
BOOL DestroyWindow(HWND window) {
    Log("DestroyWindow");
    HWND__* w = Live(window);
    // A window already destroyed answers FALSE and gets no second round of messages.
    if (!w) return FALSE;
    SendMessageA(window, WM_DESTROY, 0, 0);
    for (HWND child : w->children) DestroyWindow(child);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    DestroyMenuTree(w->menu);
    // Marked last, because SendMessageA delivers only to live windows; marking it earlier would
    // silence WM_DESTROY and WM_NCDESTROY.
    w->destroyed = true;
    return TRUE;
}

BOOL ShowWindow(HWND window, int show) {
    Log("ShowWindow");
    HWND__* w = Live(window);
    if (!w) return FALSE;
    // Returns whether it was visible before; every show command, SW_HIDE included, sets
    // WS_VISIBLE.
    BOOL was_visible = (w->style & WS_VISIBLE) != 0;
    w->show = show;
    w->style |= WS_VISIBLE;
    return was_visible;
}

BOOL UpdateWindow(HWND window) {
    Log("UpdateWindow");
    HWND__* w = Live(window);
    if (!w) return FALSE;
    w->updated = true;
    return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    Log("GetWindowLongPtrA");
    HWND__* w = Live(window);
    // GWLP_HINSTANCE is the only index answered; every other index reads 0.
    if (!w || index != GWLP_HINSTANCE) return 0;
    return reinterpret_cast<LONG_PTR>(w->instance);
}

// An activated window takes the focus unless it is minimised.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // WM_CLOSE destroys the window, which sends WM_DESTROY through its procedure; the test's
    // Recorder posts its quit there.
    if (message == WM_CLOSE) DestroyWindow(window);
    // LOWORD(wParam) is the activation state and HIWORD(wParam) is nonzero when the window is
    // minimised.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
    return 0;
}

// Edit controls answer the text, font and margin messages themselves; other
// windows go to their class's procedure.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND__* w = Live(window);
    if (!w) return 0;
    // A window with a procedure gets every message, and none of the edit handling below applies to
    // it.
    if (w->procedure) return w->procedure(window, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: w->text = FromAnsi(reinterpret_cast<LPCSTR>(lParam)); return TRUE;
    case WM_GETTEXT: {
        // wParam is the buffer size in bytes. With wParam 16 and a 20-byte text, 15 bytes are
        // copied, byte 15 becomes the null, and the buffer past it is left untouched.
        if (wParam == 0) return 0;
        const std::string text = ToAnsi(w->text);
        std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        char* buffer = reinterpret_cast<char*>(lParam);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wParam); return 0;
    // Counted in the code page's bytes, the same bytes WM_GETTEXT would copy.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ToAnsi(w->text).size());
    case EM_SETSEL: {
        // A position of -1, or one past the text, is the text's end.
        const int length = static_cast<int>(WideOf(w->text).size());
        // For the text "hello", EM_SETSEL 0, -1 gives 0..5, and a 9 also becomes 5.
        auto clamp = [length](LPARAM at) { return at < 0 || at > length ? length : static_cast<int>(at); };
        w->selection_start = clamp(static_cast<int>(wParam));
        w->selection_end = clamp(lParam);
        return 0;
    }
    case WM_CHAR: {
        // A character goes over the selection, a backspace takes it or the
        // character before it; the caret is then where the change ends. A
        // tab is the dialog's, not the text's, in a one-line control. The
        // control counts in characters, and takes a byte as the code page
        // reads it.
        std::wstring text = WideOf(w->text);
        const std::size_t length = text.size();
        // The ends are put in order and kept within the text, so a selection made backwards or
        // left over from a longer text still names a real range.
        std::size_t start = std::min<std::size_t>(std::min(w->selection_start, w->selection_end), length);
        const std::size_t end = std::min<std::size_t>(std::max(w->selection_start, w->selection_end), length);
        if (wParam == '\t') return 0;
        if (wParam == VK_BACK) {
            // With no selection, a backspace takes the character before the caret; at position 0
            // it does nothing. With "abc" and the caret at 1, the result is "bc" with the caret at
            // 0.
            if (start == end && start > 0) --start;
            text.erase(start, end - start);
        } else {
            const char byte = static_cast<char>(wParam);
            text.replace(start, end - start, headless::internal::DecodeCodePage(Current().code_page, {&byte, 1}));
            // The caret moves to just past the one character inserted. Typing 'x' over a selection
            // of all of "abc" gives "x" with the caret at 1.
            ++start;
        }
        w->text = Utf8Of(text);
        w->selection_start = w->selection_end = static_cast<int>(start);
        return 0;
    }
    case EM_SETMARGINS:
        // LOWORD of lParam is the left margin and HIWORD the right; a side whose flag is not set
        // keeps its old width.
        if (wParam & EC_LEFTMARGIN) w->left_margin = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) w->right_margin = HIWORD(lParam);
        return 0;
    case EM_GETMARGINS: return MAKELONG(w->left_margin, w->right_margin);
    default: return 0;
    }
}

// Setting the focus activates the window's top-level window first; WM_KILLFOCUS
// and WM_SETFOCUS come once the focus has moved.
HWND SetFocus(HWND window) {
    Log("SetFocus");
    auto& s = Current();
    // A destroyed window fails with null and leaves the focus as it was; a null window clears the
    // focus.
    if (window && !Live(window)) return nullptr;
    if (window && TopLevelOf(window) != s.active) headless::Activate(TopLevelOf(window));
    HWND previous = s.focus;
    // Returned before any message, so focusing the window that already has the focus sends no
    // WM_KILLFOCUS or WM_SETFOCUS.
    if (window == previous) return previous;
    s.focus = window;
    if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

// A focus whose window has since been destroyed reads as none.
HWND GetFocus() { return Live(Current().focus) ? Current().focus : nullptr; }

BOOL IsChild(HWND parent, HWND window) {
    HWND__* w = Live(window);
    // Walks parents only, so a window is never its own child and a destroyed window has no parent
    // here.
    for (HWND up = w ? w->parent : nullptr; up; up = up->parent)
        if (up == parent) return TRUE;
    return FALSE;
}

// ---- Messages -------------------------------------------------------------

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log("PostMessageA");
    // A null window is accepted and posts a message to the thread.
    if (window && !Live(window)) return FALSE;
    Current().queue.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

// Posted messages come first; the quit message once the queue is drained.
BOOL GetMessageA(LPMSG msg, HWND, UINT, UINT) {
    auto& s = Current();
    for (;;) {
        while (!s.queue.empty()) {
            *msg = s.queue.front();
            s.queue.pop_front();
            if (!msg->hwnd || Live(msg->hwnd)) return TRUE;  // messages to destroyed windows are dropped
        }
        // The quit code is handed out once, then cleared, so a later call waits on the queue
        // again.
        if (s.quit_code) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*s.quit_code), 0, 0, {0, 0}};
            s.quit_code.reset();
            return FALSE;
        }
        if (!s.idle) {
            std::fprintf(stderr, "headless: GetMessageA on an empty queue with nothing to wait for\n");
            std::abort();
        }
        // Run from a copy, so the handler can call SetIdleHandler and replace itself without
        // destroying the function that is still running.
        std::function<void()> idle = s.idle;
        idle();
        // After the idle handler runs, something must be posted or quit; otherwise the loop would
        // spin forever, so it stops the run instead.
        if (s.queue.empty() && !s.quit_code) {
            std::fprintf(stderr, "headless: the idle handler posted nothing; the loop would hang\n");
            std::abort();
        }
    }
}

// Keystrokes are never turned into WM_CHAR here; tests send WM_CHAR themselves.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    HWND__* w = Live(msg->hwnd);
    // Edit controls have no procedure, so messages posted to them are dropped at dispatch.
    return w && w->procedure ? w->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exit_code) {
    Log("PostQuitMessage");
    // Nothing is queued yet; GetMessageA returns WM_QUIT once the posted messages run out. A
    // second call replaces the code.
    Current().quit_code = exit_code;
}

// ---- Menus ----------------------------------------------------------------

static HMENU NewMenu(bool popup) {
    Current().menus.push_back(std::make_unique<HMENU__>());
    Current().menus.back()->popup = popup;
    return Current().menus.back().get();
}

HMENU CreateMenu() {
    Log("CreateMenu");
    return Failing("CreateMenu") ? nullptr : NewMenu(false);
}

HMENU CreatePopupMenu() {
    Log("CreatePopupMenu");
    return Failing("CreatePopupMenu") ? nullptr : NewMenu(true);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
    Log("AppendMenuA");
    if (Failing("AppendMenuA")) return FALSE;
    HMENU__* m = LiveMenu(menu);
    // A popup item must name a live menu, which DestroyMenuTree will later destroy with its
    // parent.
    if (!m || ((flags & MF_POPUP) && !LiveMenu(reinterpret_cast<HMENU>(id_or_popup)))) return FALSE;
    // Separators, and items with no text, keep an empty caption.
    std::string caption = (flags & MF_SEPARATOR) || !text ? "" : text;
    m->items.push_back({flags, id_or_popup, caption});
    return TRUE;
}

BOOL SetMenu(HWND window, HMENU menu) {
    Log("SetMenu");
    if (Failing("SetMenu")) return FALSE;
    HWND__* w = Live(window);
    // A null menu is allowed and removes the bar; the menu it replaces is neither destroyed nor
    // changed.
    if (!w || (menu && !LiveMenu(menu))) return FALSE;
    w->menu = menu;
    return TRUE;
}

// ---- Dialog items ---------------------------------------------------------

BOOL SetDlgItemInt(HWND window, int id, UINT value, BOOL is_signed) {
    char text[16];
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(window, id, text);
}

BOOL SetDlgItemTextA(HWND window, int id, LPCSTR text) {
    HWND item = Item(window, id);
    // Whatever WM_SETTEXT returns: TRUE for an edit control, the procedure's own answer for any
    // other window.
    return item ? static_cast<BOOL>(SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

HWND GetDlgItem(HWND window, int id) { return Item(window, id); }

// An edit control's Unicode text as it holds it; other windows' texts are
// their procedures' and are not asked for.
int GetWindowTextW(HWND window, LPWSTR buffer, int count) {
    Log("GetWindowTextW");
    HWND__* w = Live(window);
    // A window with a procedure reads as empty, as does a count of zero or less, which writes
    // nothing into the buffer.
    if (!w || w->procedure || count <= 0) return 0;
    const std::wstring text = WideOf(w->text);
    // Counted in UTF-16 units; with count 4 and the text "hello", "hel" and a null are written and
    // 3 is returned.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(count) - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND window) {
    Log("GetWindowTextLengthW");
    HWND__* w = Live(window);
    return w && !w->procedure ? static_cast<int>(WideOf(w->text).size()) : 0;
}

UINT GetDlgItemTextA(HWND window, int id, LPSTR buffer, int count) {
    HWND item = Item(window, id);
    // A count of zero or less returns 0 without writing to the buffer.
    if (!item || count <= 0) return 0;
    return static_cast<UINT>(
        SendMessageA(item, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

// ---- Fonts -----------------------------------------------------------------

// Only the request is kept; nothing is drawn, so no face need exist.
HFONT CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD charset, DWORD, DWORD, DWORD,
                  DWORD pitch_and_family, LPCSTR face) {
    Log("CreateFontA");
    auto font = std::make_unique<HFONT__>();
    font->height = height;
    font->weight = weight;
    font->charset = charset;
    font->pitch_and_family = pitch_and_family;
    font->face = face ? face : "";
    Current().fonts.push_back(std::move(font));
    return Current().fonts.back().get();
}

BOOL DeleteObject(HGDIOBJ object) {
    Log("DeleteObject");
    // A font handle is tried first, then a brush; an object already deleted or unknown returns
    // FALSE.
    return DeleteOnce(Lookup(Current().fonts, object)) || DeleteOnce(Lookup(Current().brushes, object));
}

// ---- Boxes and dialogs ----------------------------------------------------

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    Log("MessageBoxA");
    auto& s = Current();
    // Records whether PostQuitMessage had already been called, so tests can spot a box raised
    // while the program is shutting down.
    const bool after_quit = s.quit_code.has_value();
    return Modal(owner, [&] {
        // A null caption is recorded as "Error"; every box is answered with IDOK.
        Current().boxes.push_back({owner, text ? text : "", caption ? caption : "Error", style, after_quit});
        return IDOK;
    });
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    constexpr int kMax = 1024;
    va_list args;
    va_start(args, format);
    // The buffer is assumed to hold 1025 bytes, so at most 1024 characters and a null are written.
    // A 2000-character result is cut to 1024, and 1024 is returned.
    const int length = std::vsnprintf(buffer, kMax + 1, format, args);
    va_end(args);
    return std::min(length, kMax);
}

DWORD CommDlgExtendedError() {
    Log("CommDlgExtendedError");
    return Current().dialog_error;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* request) {
    Log("GetOpenFileNameW");
    return Modal(request->hwndOwner, [&] { return RunFileDialog(request, false); });
}

BOOL GetSaveFileNameW(OPENFILENAMEW* request) {
    Log("GetSaveFileNameW");
    return Modal(request->hwndOwner, [&] { return RunFileDialog(request, true); });
}
