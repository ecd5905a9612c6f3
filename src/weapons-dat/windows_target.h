// weapons-dat's replace on Windows and the final path it replaces, on the
// platform layer's file calls, so that the native tests run them on the
// headless stand-in.
#pragma once

#include <string>

#include "platform_files.h"

// A UTF-8 path as the system's wide characters (UTF-16 on Windows; the
// stand-in's wchar_t holds whole code points), and back.
std::wstring WidePath(const std::string& path);
std::string Utf8Path(const std::wstring& path);

// The full path of the file open as `file`, links followed, without the
// "\\?\" the system puts before it; false when the system has none.
bool FinalPathOf(HANDLE file, std::string& path);

// Puts the finished file `temp` in `target`'s place through the shared
// replace. On failure `error` is "cannot write SHOWN: REASON", and names
// `temp` when the replace left it holding the only copy of the new contents.
bool ReplaceTarget(const std::string& temp, const std::string& target, const std::string& shown, std::string& error);
