/*
 * Converts between UTF-8 and wide text with the Win32 converter: each direction first asks it for
 * the converted length, then fills a string of that length.
 */
#include "wide_text.h"

#include "platform_files.h"

// What isn't UTF-8 (or a lone surrogate) comes out as U+FFFD.
std::wstring WideText(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Passing a null buffer of length 0 only counts the characters the text becomes, with no NUL,
    // since `size` is given.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    // A failed count (0) leaves the result empty rather than sized from a negative or zero length.
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8Text(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Null default-character arguments, as UTF-8 requires.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}
