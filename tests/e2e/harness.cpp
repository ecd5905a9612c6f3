/*
 * Drives a separately launched editor process from outside, through Win32 messages and synthetic
 * input. Editor starts the exe suspended inside a kill-on-close job, waits for its main window,
 * and stores the process handle in driven_process, so that Send and WaitUntil report the editor's
 * end rather than a bare timeout. Every cross-process message goes through TrySend with a
 * deadline. Fail turns an unmet requirement into a Failure exception, while Expect only counts and
 * prints. Commands and dialog buttons are posted, so later steps are ordered behind them by a
 * WM_NULL round trip in Sync or WaitDialog.
 */
#include "harness.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Counts every soft failure, including those past the twenty that are printed, so ExpectFailures
// gives the full number.
int expect_failures = 0;

// The editor being driven, while it runs, so that waits notice its end.
HANDLE driven_process = nullptr;

// "ended with exception code 0xC0000005" or "ended with exit code 1".
std::string HowItEnded(HANDLE process) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // Codes from 0xC0000000 up are NTSTATUS error values, such as an access violation, and read
    // best in hex; lower ones are ordinary exit codes and are shown in decimal.
    return Format(code >= 0xC0000000 ? "ended with exception code 0x%08lX" : "ended with exit code %lu", code);
}

// Message-box text sits in this static; file dialogs keep the name box here.
constexpr int kBoxTextId = 0xFFFF;
constexpr int kFileNameBoxId = 0x47C;

// Cross-process sends time out instead of hanging on a stuck editor.
bool TrySend(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    DWORD_PTR r = 0;
    // Returns false on timeout or on failure, and result is then left untouched.
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, kWaitMs, &r)) return false;
    result = static_cast<LRESULT>(r);
    return true;
}

LRESULT Send(HWND window, UINT message, WPARAM w, LPARAM l, const char* what) {
    LRESULT result = 0;
    if (TrySend(window, message, w, l, result)) return result;
    // The error is read first because the WaitForSingleObject and GetExitCodeProcess calls that
    // follow may overwrite it. If the editor has ended, that is the more useful message, so it is
    // reported instead.
    DWORD error = GetLastError();
    if (driven_process && WaitForSingleObject(driven_process, 0) == WAIT_OBJECT_0)
        Fail(Format("%s: the editor %s", what, HowItEnded(driven_process).c_str()));
    Fail(Format("%s: no answer from window %p (error %lu)", what, (void*)window, error));
}

// False when the window doesn't answer, as one being destroyed may not.
bool ReadText(HWND window, std::wstring& text) {
    // One round trip for the short texts of cells and boxes; each costs a
    // switch to the editor's thread and back.
    text.assign(256, L'\0');
    LRESULT n = 0;
    if (!TrySend(window, WM_GETTEXT, text.size(), (LPARAM)text.data(), n)) return false;
    // WM_GETTEXT copies at most size-1 characters plus a NUL, so n reaching 255 may mean the text
    // was cut. For example, a 300-character text returns 255, and 256 >= 256 triggers a read into
    // a 301-slot buffer. A text of exactly 255 also takes the second trip.
    if (n + 1 >= (LRESULT)text.size()) {
        if (!TrySend(window, WM_GETTEXTLENGTH, 0, 0, n)) return false;
        text.assign(n + 1, L'\0');
        if (!TrySend(window, WM_GETTEXT, text.size(), (LPARAM)text.data(), n)) return false;
    }
    // n excludes the terminator, so this drops the NUL and the unused tail.
    text.resize(n);
    return true;
}

}  // namespace

std::string Format(const char* fmt, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, fmt);
    // Output longer than 2047 characters is cut there by vsnprintf, which always terminates the
    // buffer.
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

void Fail(const std::string& message) { throw Failure(message); }

void Expect(bool ok, const std::string& message) {
    if (ok) return;
    // A layout fault tends to hit hundreds of cells; the first few say enough.
    if (++expect_failures <= 20) fprintf(stderr, "  FAILED: %s\n", message.c_str());
}

int ExpectFailures() { return expect_failures; }

std::string Narrow(const std::wstring& text) {
    // The first call only measures and the second converts into a buffer of that size. Empty input
    // makes both return 0, which yields an empty string.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    // Same two-pass measure-then-convert as Narrow; empty input gives an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), out.data(), n);
    return out;
}

std::wstring WindowsPath(const std::string& path) {
    std::wstring out = Widen(path);
    for (auto& c : out)
        if (c == L'/') c = L'\\';
    // For example, "/tmp/w.dat" becomes "Z:\tmp\w.dat", while a relative "out/w.dat" only has its
    // slashes turned into "out\w.dat".
    if (!path.empty() && path[0] == '/') out = L"Z:" + out;
    return out;
}

std::wstring TextOf(HWND window) {
    std::wstring text;
    if (!ReadText(window, text))
        Fail(Format("WM_GETTEXT: no answer from window %p (error %lu)", (void*)window, GetLastError()));
    return text;
}

void SetTextOf(HWND window, const std::wstring& text) {
    Send(window, WM_SETTEXT, 0, (LPARAM)text.c_str(), "WM_SETTEXT");
}

std::wstring ClassOf(HWND window) {
    // Zero-initialised so that a failed GetClassNameW yields an empty name, which matches no
    // class.
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> TopWindows(DWORD pid, const std::function<bool(HWND)>& match) {
    struct Search {
        DWORD pid;
        const std::function<bool(HWND)>* match;
        std::vector<HWND> found;
    } search{pid, &match, {}};
    // CALLBACK: a 32-bit build's callbacks are stdcall, which a lambda isn't.
    struct Each {
        static BOOL CALLBACK Window(HWND window, LPARAM arg) {
            auto* s = reinterpret_cast<Search*>(arg);
            DWORD owner_pid = 0;
            GetWindowThreadProcessId(window, &owner_pid);
            // The cheap process and visibility checks come first, so the predicate, which may send
            // messages, runs only on this process's visible windows. Returning TRUE keeps the
            // enumeration going through all top-level windows.
            if (owner_pid == s->pid && IsWindowVisible(window) && (*s->match)(window)) s->found.push_back(window);
            return TRUE;
        }
    };
    EnumWindows(Each::Window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void WaitUntil(const std::function<bool()>& done, const std::string& what, DWORD timeout_ms) {
    DWORD start = GetTickCount();
    // The condition is tested before any sleep, so a condition that already holds returns at once.
    // The process-end check comes before the deadline check, so a crash is never reported as a
    // timeout.
    while (!done()) {
        if (driven_process && WaitForSingleObject(driven_process, 0) == WAIT_OBJECT_0)
            Fail(Format("the editor %s while waiting for %s", HowItEnded(driven_process).c_str(), what.c_str()));
        // Unsigned DWORD subtraction keeps the elapsed time right even when GetTickCount wraps
        // past 2^32.
        if (GetTickCount() - start > timeout_ms)
            Fail(Format("timed out after %lu ms waiting for %s", timeout_ms, what.c_str()));
        Sleep(20);
    }
}

bool IsClass(HWND window, const wchar_t* name) { return _wcsicmp(ClassOf(window).c_str(), name) == 0; }

bool IsDialog(HWND window) { return ClassOf(window) == L"#32770"; }

HWND FindControl(HWND dialog, int id) {
    // Direct children are tried first with GetDlgItem; only when that fails is every descendant
    // searched.
    if (HWND direct = GetDlgItem(dialog, id)) return direct;
    struct Search {
        int id;
        HWND found;
        static BOOL CALLBACK Child(HWND child, LPARAM arg) {
            auto* s = reinterpret_cast<Search*>(arg);
            if (GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            // FALSE stops the enumeration at the first descendant with this id, in enumeration
            // order; if none has it, found stays null.
            return FALSE;
        }
    } search{id, nullptr};
    EnumChildWindows(dialog, Search::Child, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsFileDialog(HWND dialog) { return FindControl(dialog, kFileNameBoxId) != nullptr; }

HWND OwnerOf(HWND window) { return GetWindow(window, GW_OWNER); }

std::wstring BoxText(HWND box) {
    HWND text = GetDlgItem(box, kBoxTextId);
    Require(text != nullptr, "message box has no text control 0xFFFF");
    return TextOf(text);
}

void PressButton(HWND dialog, int id) {
    // Posted, not sent: the dialog's answer may open another modal loop.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

Editor::Editor(const std::string& exe, const wchar_t* window_class) {
    std::wstring path = WindowsPath(exe);
    // The quoted path becomes argv[0], so a path with spaces stays one argument.
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // The job ends the editor with the driver, even if the driver is killed.
    job_ = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // If the job can't be made, the editor still runs, only without the guarantee of dying with
    // the driver.
    if (job_) SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    // The process starts suspended so that it is already in the job before it runs any code.
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                        &pi_))
        Fail(Format("cannot start %s (error %lu)", exe.c_str(), GetLastError()));
    if (job_) AssignProcessToJobObject(job_, pi_.hProcess);
    ResumeThread(pi_.hThread);
    driven_process = pi_.hProcess;
    try {
        WaitForMainWindow(window_class);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the process and handles are
        // released here before rethrowing.
        Shutdown();
        throw;
    }
}

void Editor::WaitForMainWindow(const wchar_t* window_class) {
    WaitUntil(
        [&] {
            // Throwing inside the predicate ends the wait at once when the process has already
            // exited, instead of polling until kStartMs.
            Require(WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT, "the editor ended before showing its window");
            auto found = TopWindows(pid(), [&](HWND w) { return ClassOf(w) == window_class; });
            if (found.empty()) return false;
            main_ = found.front();
            return true;
        },
        Format("a window of class %s", Narrow(window_class).c_str()), kStartMs);
    // Makes sure the main thread has reached its message loop before a test sends it anything.
    Sync();
}

Editor::~Editor() { Shutdown(); }

void Editor::Shutdown() {
    // Cleared first, so waits after this point don't blame an editor that was ended on purpose.
    driven_process = nullptr;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi_.hProcess, 1);
        // Waits for the termination to finish, up to kWaitMs, before the handles are closed.
        WaitForSingleObject(pi_.hProcess, kWaitMs);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
    if (job_) CloseHandle(job_);
    // Zeroed so that pid() and process() return 0 and null afterwards.
    pi_ = {};
    job_ = nullptr;
}

HWND Editor::Cell(int id) const {
    // GetDlgItem on another process's window asks the server for the id of
    // every child in turn, so look the ids up once.
    if (cells_.empty())
        for (HWND child = GetWindow(main_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            cells_.emplace(GetDlgCtrlID(child), child);
    auto it = cells_.find(id);
    Require(it != cells_.end(), Format("no control with id %d", id));
    return it->second;
}

static GUITHREADINFO InputOf(DWORD thread) {
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    // On failure the struct is zeroed, so Focus and Active return null rather than stale handles.
    // pi_.dwThreadId is the editor's initial thread, which owns its windows.
    if (!GetGUIThreadInfo(thread, &input)) input = GUITHREADINFO{};
    return input;
}

HWND Editor::Focus() const { return InputOf(pi_.dwThreadId).hwndFocus; }
HWND Editor::Active() const { return InputOf(pi_.dwThreadId).hwndActive; }

void Editor::TypeKeys(const std::wstring& text) const {
    for (wchar_t c : text) {
        INPUT keys[2] = {};
        for (INPUT& key : keys) {
            key.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE, wScan carries the UTF-16 unit and no virtual key is needed.
            // A character outside the BMP goes as two units, one per surrogate.
            key.ki.wScan = c;
            key.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        // Each character is a key-down followed by a key-up. The input goes to whichever window
        // has the system focus, not to a chosen cell.
        Require(SendInput(2, keys, sizeof keys[0]) == 2, Format("SendInput refused a key (error %lu)", GetLastError()));
    }
}

namespace {

HWND ClickAndSelect(const Editor& editor, int id) {
    HWND cell = editor.Cell(id);
    // The messages are sent straight to the cell at client point (2,2), not as real mouse input,
    // so the pointer and other windows are left alone.
    const LPARAM at = MAKELPARAM(2, 2);
    Send(cell, WM_LBUTTONDOWN, MK_LBUTTON, at, "click into a cell");
    Send(cell, WM_LBUTTONUP, 0, at, "click into a cell");
    Require(editor.Focus() == cell, Format("cell %d did not take the focus when clicked", id));
    // wParam 0 with lParam -1 selects the whole text, so the next character typed or pasted
    // replaces it.
    Send(cell, EM_SETSEL, 0, -1, "select a cell's text");
    return cell;
}

}  // namespace

void Editor::Type(int id, const std::wstring& text) const {
    HWND cell = ClickAndSelect(*this, id);
    // The backspace removes the selection, which leaves the cell empty even when text is empty.
    Send(cell, WM_CHAR, VK_BACK, 1, "type into a cell");
    for (wchar_t c : text) Send(cell, WM_CHAR, c, 1, "type into a cell");
}

void Editor::Paste(int id, const std::wstring& text) const {
    HWND cell = ClickAndSelect(*this, id);
    // Includes the terminating NUL; for example, L"ab" needs 6 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    Require(memory != nullptr, "no memory for the clipboard");
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    Require(OpenClipboard(nullptr) && EmptyClipboard(),
            Format("cannot open the clipboard (error %lu)", GetLastError()));
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // On success the clipboard owns the memory, so it is freed here only when SetClipboardData
    // refused it.
    if (!set) GlobalFree(memory);
    Require(set, Format("the clipboard refused the text (error %lu)", GetLastError()));
    Send(cell, WM_PASTE, 0, 0, "paste into a cell");
}

int Editor::CharX(int id, int index) const {
    // Cast to short so that a position scrolled left of the client area comes out negative instead
    // of near 65535.
    return (short)LOWORD(Send(Cell(id), EM_POSFROMCHAR, index, 0, "EM_POSFROMCHAR"));
}
int Editor::TextWidth(int id) const {
    HWND cell = Cell(id);
    int length = (int)Send(cell, WM_GETTEXTLENGTH, 0, 0, "WM_GETTEXTLENGTH");
    Send(cell, WM_CHAR, L'0', 1, "type into a cell");
    // Compares the length before and after typing one '0'. If they are equal, the cell took no
    // character, for example because of a text limit.
    if (Send(cell, WM_GETTEXTLENGTH, 0, 0, "WM_GETTEXTLENGTH") == length) return -1;  // refused: no room
    // The added character starts where the text's last character ends. For "12", this is x(2) -
    // x(0); the backspace then restores "12".
    int width = CharX(id, length) - CharX(id, 0);
    Send(cell, WM_CHAR, VK_BACK, 1, "type into a cell");
    return width;
}

// EM_GETMARGINS packs the left margin in the low word and the right margin in the high word.
int Editor::LeftMargin(int id) const { return LOWORD(Send(Cell(id), EM_GETMARGINS, 0, 0, "EM_GETMARGINS")); }
int Editor::RightMargin(int id) const { return HIWORD(Send(Cell(id), EM_GETMARGINS, 0, 0, "EM_GETMARGINS")); }

// Posted, so the call returns before the editor handles it; a modal dialog opened by the command
// therefore doesn't block the driver.
void Editor::Command(int id) const { PostMessageW(main_, WM_COMMAND, id, 0); }

void Editor::Sync() const {
    // A sent message is taken only when the thread next reads its queue.
    Send(main_, WM_NULL, 0, 0, "sync");
}

std::vector<HWND> Editor::Dialogs(HWND owner, const wchar_t* caption) const {
    // A dialog can be visible before its controls exist; it counts only once
    // it has the name box of a file dialog or the text of a message box.
    return TopWindows(pid(), [&](HWND w) {
        std::wstring text;
        // The caption must match exactly. A dialog whose text can't be read is not counted, since
        // it may be closing.
        return IsDialog(w) && OwnerOf(w) == owner && (IsFileDialog(w) || GetDlgItem(w, kBoxTextId)) &&
               (!caption || (ReadText(w, text) && text == caption));
    });
}

HWND Editor::WaitDialog(HWND owner, const wchar_t* caption, const std::string& what) const {
    HWND found = nullptr;
    try {
        WaitUntil(
            [&] {
                auto dialogs = Dialogs(owner, caption);
                if (dialogs.empty()) return false;
                found = dialogs.front();
                return true;
            },
            what);
    } catch (const Failure& timeout) {
        // Also catches the Failure raised when the editor ended, and appends the list of open
        // dialogs to either message before throwing again.
        Fail(timeout.what() + OpenDialogs());
    }
    // Past its initialisation once its modal loop takes messages.
    Send(found, WM_NULL, 0, 0, "sync with dialog");
    return found;
}

void Editor::FillFileDialog(HWND dialog, const std::wstring& path, bool typed) const {
    HWND box = FindControl(dialog, kFileNameBoxId);
    Require(box != nullptr, "file dialog has no file name box 0x47C");
    // The name box is a combo box; its text lives in the edit inside it.
    HWND edit = IsClass(box, L"Edit") ? box : nullptr;
    struct Each {
        static BOOL CALLBACK Child(HWND child, LPARAM arg) {
            if (!IsClass(child, L"Edit")) return TRUE;
            *reinterpret_cast<HWND*>(arg) = child;
            return FALSE;
        }
    };
    EnumChildWindows(box, Each::Child, reinterpret_cast<LPARAM>(&edit));
    Require(edit != nullptr, "file dialog's name box holds no edit control");
    if (typed) {
        // Waiting for the dialog's starting name keeps its own set-up from overwriting the typed
        // text.
        WaitUntil([&] { return TextOf(edit) == L"Weapons.dat"; }, "the file dialog to start on Weapons.dat");
        Send(edit, EM_SETSEL, 0, -1, "select the file name");
        Send(edit, WM_CHAR, VK_BACK, 1, "type a file name");
        for (wchar_t c : path) Send(edit, WM_CHAR, c, 1, "type a file name");
        Require(TextOf(edit) == path,
                "the file dialog's name box holds \"" + Narrow(TextOf(edit)) + "\" after typing " + Narrow(path));
        PressButton(dialog, IDOK);
        return;
    }
    // Set again if the dialog's own set-up overwrites it.
    WaitUntil(
        [&] {
            if (TextOf(edit) == path) return true;
            SetTextOf(edit, path);
            // Lets the dialog handle anything queued before the next poll reads the box again.
            Send(dialog, WM_NULL, 0, 0, "sync with file dialog");
            return false;
        },
        "the file dialog's name box to take " + Narrow(path));
    PressButton(dialog, IDOK);
}

// For failure messages: caption and text of a dialog that may be closing.
static std::string Describe(HWND dialog) {
    std::wstring caption, text;
    // If the caption can't be read, the window is described as gone. A message box lacking its
    // text control gets an empty text.
    if (!ReadText(dialog, caption)) return Format("window %p, gone", (void*)dialog);
    if (IsFileDialog(dialog)) return "file dialog \"" + Narrow(caption) + "\"";
    HWND text_control = GetDlgItem(dialog, kBoxTextId);
    if (text_control) ReadText(text_control, text);
    return "box \"" + Narrow(caption) + "\": \"" + Narrow(text) + "\"";
}

void Editor::WaitClosed(HWND window, const std::string& what) const {
    WaitUntil(
        [&] {
            // Any box owned by the window fails the wait at once, before checking whether the
            // window is gone.
            for (HWND box : Dialogs(window, nullptr))
                Fail(Format("%s: unexpected %s", what.c_str(), Describe(box).c_str()));
            return !IsWindow(window);
        },
        what);
}

void Editor::RequireNoBox(const std::string& when) const {
    // Sync first, so that any box opened by a command posted earlier already exists when the
    // dialogs are listed.
    Sync();
    for (HWND box : Dialogs(main_, nullptr)) Fail(Format("%s: unexpected %s", when.c_str(), Describe(box).c_str()));
}

std::string Editor::OpenDialogs() const {
    std::string out;
    // Lists every visible dialog of the process, whatever its owner, unlike Dialogs.
    for (HWND dialog : TopWindows(pid(), IsDialog)) {
        HWND owner = OwnerOf(dialog);
        out += "; open: " + Describe(dialog) +
               (owner == main_ ? " owned by the main window"
                : owner        ? " owned by another window"
                               : " with no owner");
    }
    return out;
}

DWORD Editor::WaitExit(DWORD timeout_ms) const {
    if (WaitForSingleObject(pi_.hProcess, timeout_ms) != WAIT_OBJECT_0)
        Fail(Format("the editor was still running %lu ms later", timeout_ms) + OpenDialogs());
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
}
