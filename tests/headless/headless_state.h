// The stand-in's objects and every piece of its state, held in one value
// that headless::Reset replaces whole. Shared by its two halves only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string_view>

#include "headless.h"

struct HWND__ : headless::Window {};
struct HMENU__ : headless::Menu {};
struct HBRUSH__ {
    COLORREF colour;
    bool deleted = false;
};
struct HICON__ {};
struct HFONT__ : headless::Font {};

namespace headless::internal {

struct FileExtras {
    DWORD attributes = 0;
    std::optional<FILETIME> created;
};

struct State {
    // Windows.
    std::vector<std::unique_ptr<HWND__>> windows;
    std::vector<std::unique_ptr<HMENU__>> menus;
    std::vector<std::unique_ptr<HBRUSH__>> brushes;
    std::vector<std::unique_ptr<HFONT__>> fonts;
    std::deque<RegisteredClass> classes;  // stable, as fields.lpszClassName points into each
    std::deque<MSG> queue;
    std::optional<int> quit_code;
    std::deque<std::optional<std::string>> dialog_answers;
    std::vector<DialogRequest> requests;
    std::vector<Box> boxes;
    std::function<void()> idle;
    std::map<std::string, int> failing_calls;  // each call's countdown to its failure
    // Files: the faults armed for the next call, and the files another
    // program holds open, by device and inode.
    std::optional<DWORD> move_fault;
    std::optional<DWORD> read_left;  // what the file being read still holds
    std::vector<int> writing;        // the descriptors of handles opened for writing
    std::vector<std::pair<std::uint64_t, std::uint64_t>> held_open;
    // What the host keeps no room for, by device and inode: the attributes
    // but READONLY (the owner's write bit) and the creation time.
    std::map<std::pair<std::uint64_t, std::uint64_t>, FileExtras> extras;
    std::map<int, std::string> delete_on_close;            // by descriptor, the name its close removes
    std::map<int, std::deque<WIN32_FIND_DATAW>> searches;  // by the search's descriptor, what is yet to come
    HWND active = nullptr;                                 // null while another program's window is
    HWND focus = nullptr;
    UINT code_page = 1252;   // the system's ANSI code page, CP_ACP
    DWORD dialog_error = 0;  // what CommDlgExtendedError gives
    // Both halves.
    std::vector<std::string> calls;
    DWORD last_error = 0;
};

State& Current();

inline void Log(const char* call) { Current().calls.push_back(call); }

// Whether this call of `call` is the one headless::FailCall armed.
inline bool Failing(const char* call) {
    auto& failing = Current().failing_calls;
    auto armed = failing.find(call);
    if (armed == failing.end() || --armed->second > 0) return false;
    failing.erase(armed);
    return true;
}

// Wide text, as the W calls take it, to and from the host's UTF-8 (wchar_t
// holds a whole code point on the host).
std::string Utf8Of(std::wstring_view text);
std::wstring WideOf(const std::string& text);

// Text in one of the code pages the stand-in models (932, 1251, 1252), to
// and from wide text, as MultiByteToWideChar and WideCharToMultiByte give it
// with no flags.
bool KnownCodePage(UINT code_page);
std::wstring DecodeCodePage(UINT code_page, std::string_view bytes);
std::string EncodeCodePage(UINT code_page, std::wstring_view wide);

// The object behind a handle the stand-in made, or null.
template <typename Object>
Object* Lookup(const std::vector<std::unique_ptr<Object>>& objects, const void* handle) {
    for (const auto& object : objects)
        if (object.get() == handle) return object.get();
    return nullptr;
}

// The same for a handle a test is sure of: anything else is a test bug.
template <typename Object>
Object& Known(const std::vector<std::unique_ptr<Object>>& objects, const void* handle, const char* kind) {
    if (Object* object = Lookup(objects, handle)) return *object;
    std::fprintf(stderr, "headless: no such %s %p\n", kind, handle);
    std::abort();
}

}  // namespace headless::internal
