// Driving another process's windows from outside: launch the editor, find its
// windows and boxes, fill its file dialogs, read and type into its cells.
// Every wait polls with a deadline and throws Failure when it runs out, so a
// stuck editor fails the scenario instead of hanging it.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Deadlines only: a wait ends as soon as its condition holds. They allow for
// a 32-bit editor under qemu, which starts about seven times slower and is
// slower at everything else too.
constexpr DWORD kWaitMs = 30000;
constexpr DWORD kStartMs = 60000;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// printf-style message for Failure and Expect.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void Fail(const std::string& message);
inline void Require(bool ok, const std::string& message) {
    if (!ok) Fail(message);
}

// Soft checks: a scenario goes on after one fails, so a single run reports
// every wrong cell rather than the first.
void Expect(bool ok, const std::string& message);
int ExpectFailures();

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

// A path as Windows sees it; Unix paths are mapped to Wine's Z: drive.
std::wstring WindowsPath(const std::string& path);

// Text of any window, sent as WM_GETTEXT so it works across processes and
// for edit controls, whose text is not the window caption.
std::wstring TextOf(HWND window);
void SetTextOf(HWND window, const std::wstring& text);
std::wstring ClassOf(HWND window);
bool IsClass(HWND window, const wchar_t* name);  // class names ignore case

// Visible top-level windows of one process matching the predicate.
std::vector<HWND> TopWindows(DWORD pid, const std::function<bool(HWND)>& match);

// Polls until the predicate holds; throws with `what` after timeout_ms, or
// at once, with its exit or exception code, if the editor being driven
// ends while it waits.
void WaitUntil(const std::function<bool()>& done, const std::string& what, DWORD timeout_ms = kWaitMs);

// Dialogs and message boxes (class #32770).
bool IsDialog(HWND window);
bool IsFileDialog(HWND dialog);
// A dialog's control of this id, its own child or deeper, as Windows's newer
// file dialogs nest theirs.
HWND FindControl(HWND dialog, int id);
HWND OwnerOf(HWND window);
// The text of a message box, in its static 0xFFFF.
std::wstring BoxText(HWND box);
void PressButton(HWND dialog, int id);

class Editor {
public:
    // Starts the exe and waits for its main window.
    Editor(const std::string& exe, const wchar_t* window_class);
    ~Editor();  // terminates the process if it still runs
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    HWND main() const { return main_; }
    DWORD pid() const { return pi_.dwProcessId; }
    HANDLE process() const { return pi_.hProcess; }

    HWND Cell(int id) const;
    std::wstring CellText(int id) const { return TextOf(Cell(id)); }
    // As a person would: clicks into the cell, selects what it holds and
    // types over it, one WM_CHAR a character (a backspace first, so that
    // typing nothing empties it).
    void Type(int id, const std::wstring& text) const;
    // Clicks into the cell, selects what it holds and pastes `text` over it
    // from the clipboard: how a tab gets into a cell, which typing can't do.
    void Paste(int id, const std::wstring& text) const;
    // Where the cell's character `index` starts, in its client area, and its
    // margins, as EM_POSFROMCHAR and EM_GETMARGINS give them.
    int CharX(int id, int index) const;
    // How far the text's last character ends right of its first's start.
    // EM_POSFROMCHAR knows no position past the last character, so one more
    // is typed to measure by, and taken back with a backspace; -1 if the cell
    // refuses it for want of room.
    int TextWidth(int id) const;
    int RightMargin(int id) const;
    int LeftMargin(int id) const;
    void Command(int id) const;
    // The editor's window that has the focus, and its active window, as the
    // system says.
    HWND Focus() const;
    HWND Active() const;
    // Keystrokes from the keyboard, one character each, to whichever window
    // has the focus.
    void TypeKeys(const std::wstring& text) const;

    // Returns once the editor's thread is back in a message loop, having
    // handled everything posted to it so far.
    void Sync() const;

    // A dialog of this process owned by `owner` (0 for an unowned one), whose
    // caption is `caption` unless that is null.
    HWND WaitDialog(HWND owner, const wchar_t* caption, const std::string& what) const;
    std::vector<HWND> Dialogs(HWND owner, const wchar_t* caption) const;

    // Puts the path into a file dialog's name box and confirms it: set as
    // the box's text, or typed key by key over the starting name, as a
    // person enters a name in a script of their own.
    void FillFileDialog(HWND dialog, const std::wstring& path, bool typed = false) const;
    // Waits for a window to be destroyed; fails early, quoting it, if a box
    // owned by that window shows up instead (such as an unexpected prompt).
    void WaitClosed(HWND window, const std::string& what) const;
    // Fails, quoting the text, if a box owned by the main window is open.
    void RequireNoBox(const std::string& when) const;

    // Waits for the process to end and returns its exit code.
    DWORD WaitExit(DWORD timeout_ms) const;

private:
    void WaitForMainWindow(const wchar_t* window_class);
    // "; open: ..." for each dialog of the process, to explain a timeout.
    std::string OpenDialogs() const;
    void Shutdown();

    PROCESS_INFORMATION pi_{};
    HANDLE job_ = nullptr;
    HWND main_ = nullptr;
    mutable std::map<int, HWND> cells_;
};
