/*
 * Bridges UTF-8 paths to the platform's wide-character file calls. Paths are converted both ways,
 * with malformed input becoming U+FFFD. The system is asked for a handle's final path, whose
 * long-path prefix is then stripped. The shared replace is wrapped so that a failure yields a
 * message built from the system's text for the last error.
 */
#include "windows_target.h"

#include <vector>

#include "file_replace.h"
#include "text_coding.h"

namespace {

// "\\?\C:\x" as "C:\x", "\\?\UNC\server\x" as "\\server\x".
std::string WithoutLongPrefix(const std::string& path) {
    // The UNC form is tested first because the plain prefix also matches it. Example:
    // "\\?\UNC\srv\x" gives substr(7) = "\srv\x", and one more backslash makes "\\srv\x".
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + path.substr(7);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The system's words for error `code`.
std::string ErrorText(DWORD code) {
#ifdef _WIN32
    wchar_t text[256] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text / sizeof text[0], nullptr);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.')) --length;
    if (length > 0) return Utf8Path(std::wstring(text, length));
#endif
    // Reached when FormatMessageW yields no text, and always off Windows.
    return "system error " + std::to_string(code);
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    std::wstring wide;
    for (std::size_t at = 0; at < path.size();) {
        // Starts as U+FFFD because a byte that begins no well-formed character is skipped one at a
        // time and appended as that replacement.
        char32_t c = U'\uFFFD';
        if (!NextUtf8(path, at, c)) ++at;
        // Example: U+1F600 minus 0x10000 is 0xF600; shifting right by 10 gives 0x3D, so the high
        // half is 0xD83D, and the low 10 bits 0x200 give the low half 0xDE00.
        if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            c = 0xDC00 + ((c - 0x10000) & 0x3FF);
        }
        wide += static_cast<wchar_t>(c);
    }
    return wide;
}

std::string Utf8Path(const std::wstring& path) {
    std::string text;
    for (std::size_t at = 0; at < path.size(); ++at) {
        char32_t c = static_cast<char32_t>(path[at]);
        const bool high = c >= 0xD800 && c < 0xDC00,
                   low_next = at + 1 < path.size() && path[at + 1] >= 0xDC00 && path[at + 1] < 0xE000;
        // Halves are joined only when a high half is directly followed by a low one; a lone half
        // becomes U+FFFD because UTF-8 cannot carry surrogates.
        if (sizeof(wchar_t) == 2 && high && low_next)
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(path[++at]) - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = U'\uFFFD';
        text += Utf8(c);
    }
    return text;
}

bool FinalPathOf(HANDLE file, std::string& path) {
    std::vector<wchar_t> full(260);  // MAX_PATH, enough for most
    for (;;) {
        const DWORD size = static_cast<DWORD>(full.size());
        // When the buffer is too small, the system returns the size it needs instead of the copied
        // length, so length >= size means grow the buffer and ask again.
        const DWORD length = GetFinalPathNameByHandleW(file, full.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return false;
        // Too long for the buffer: the length it needs.
        if (length >= size) {
            full.resize(length + 1);
            continue;
        }
        path = WithoutLongPrefix(Utf8Path(std::wstring(full.data(), length)));
        return true;
    }
}

bool ReplaceTarget(const std::string& temp, const std::string& target, const std::string& shown, std::string& error) {
    const ReplaceOutcome outcome = ReplaceWithWritten(WidePath(target).c_str(), WidePath(temp).c_str());
    if (outcome == ReplaceOutcome::kReplaced) return true;
    error = "cannot write " + shown + ": " + ErrorText(GetLastError());
    // With kWrittenKept, `temp` holds the only copy of the new contents, so the message names it
    // to let the user recover them.
    if (outcome == ReplaceOutcome::kWrittenKept) error += "; the new contents are in " + temp;
    return false;
}
