/*
 * Handles text coding for names and files: Windows-1252 bytes and UTF-16 into UTF-8, walking UTF-8
 * one character at a time, and showing text for people with escapes, quotes and terminal widths.
 * NextUtf8 is the one decoder the rest build on. A byte it refuses is taken alone, as one
 * character, one column or one escape. TextInUtf8 chooses a file's coding: UTF-16 by its mark,
 * else UTF-8, else Windows-1252 with a note.
 */
#include "text_coding.h"

#include <algorithm>
#include <cstdio>

namespace {

// The characters of bytes 0x80..0x9F; the others are the byte's own value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only bytes 0x80..0x9F look up the table. Every other byte is its own code point, so 0xE9 stays
// U+00E9.
char32_t Windows1252Char(unsigned char b) { return b >= 0x80 && b <= 0x9F ? kHighControls[b - 0x80] : b; }

}  // namespace

// Encodes one code point below 0x110000 in 1 to 4 bytes, by its range. For example, U+00E9 is
// below 0x800 and gives C3 A9.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    // Sized first: a whole CSV goes through here, and doubling as it grows
    // would hold twice its text.
    std::size_t size = 0;
    for (char b : bytes) {
        const char32_t c = Windows1252Char(static_cast<unsigned char>(b));
        // Every value Windows1252Char gives is below 0x10000, so no byte needs more than three.
        size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    std::string text;
    text.reserve(size);
    for (char b : bytes) text += Utf8(Windows1252Char(static_cast<unsigned char>(b)));
    return text;
}

// The inverse of Windows1252Char: the byte for `c`, or -1 when no byte gives it. ASCII and
// 0xA0..0xFF map to themselves, and only the rest is searched in the table.
int Windows1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return 0x80 + i;
    return -1;
}

bool NextUtf8(std::string_view text, std::size_t& at, char32_t& c) {
    if (at >= text.size()) return false;
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The sequence's length and the smallest character it may stand for, so
    // that overlong forms are refused.
    std::size_t length = 1;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, c = lead & 0x07;
    } else {
        return false;
    }
    // Too few bytes remain for the sequence, so it is refused without moving `at`.
    if (text.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        c = c << 6 | (next & 0x3F);
    }
    // Surrogates and values past U+10FFFF are refused too. For example, E0 80 80 decodes to 0,
    // which is below 0x800, so it is refused as overlong.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // `at` moves only on success, so each caller decides how to step past a refused byte.
    at += length;
    return true;
}

// The byte offset of the first sequence NextUtf8 refuses, or npos when the whole text is UTF-8.
std::size_t Utf8ErrorAt(std::string_view text) {
    char32_t c;
    for (std::size_t at = 0; at < text.size();)
        if (!NextUtf8(text, at, c)) return at;
    return std::string_view::npos;
}

// At least four hex digits, as in U+00A0. Larger values print in full, and 12 chars hold any
// char32_t.
std::string CodePoint(char32_t c) {
    char text[12];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

namespace {

// Moves `at` past one character of `text`: a UTF-8 one, or a byte that
// isn't part of one. False at the end.
bool SkipCharacter(std::string_view text, std::size_t& at, char32_t& c) {
    if (at >= text.size()) return false;
    if (!NextUtf8(text, at, c)) ++at;
    return true;
}

}  // namespace

std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    char32_t c = 0;
    // A byte that isn't part of a UTF-8 character counts as one character.
    for (std::size_t at = 0; SkipCharacter(text, at, c);) ++count;
    return count;
}

namespace {

// The character of `text` at `at` as a terminal may show it, `at` moved
// past it: a control character or a byte that isn't part of a UTF-8
// character as \xNN, a C1 control as \uNNNN, with `quoting` '"' and '\'
// after a '\'; else as it is.
void AppendShown(std::string_view text, std::size_t& at, bool quoting, std::string& out) {
    const std::size_t start = at;
    char32_t c = 0;
    char escape[12] = "";
    // NextUtf8 leaves `at` on a refused byte, so it is moved here, and the escape shows the raw
    // byte.
    if (!NextUtf8(text, at, c))
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[at++]));
    else if (c < 0x20 || c == 0x7F)
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
    else if (c >= 0x80 && c < 0xA0)
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
    else if (quoting && (c == '"' || c == '\\'))
        std::snprintf(escape, sizeof escape, "\\%c", static_cast<char>(c));
    // Nothing was escaped, so the character's own bytes are copied unchanged.
    if (*escape)
        out += escape;
    else
        out.append(text.substr(start, at - start));
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) AppendShown(text, at, false, out);
    return out;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    std::size_t at = 0;
    // At most kQuotedCharacters characters are shown. When text is left over, the count after the
    // ellipsis is the whole text's: the shown ones plus the Characters of the rest.
    for (std::size_t shown = 0; shown < kQuotedCharacters && at < text.size(); ++shown)
        AppendShown(text, at, true, out);
    out += '"';
    if (at < text.size())
        out += "\u2026 (" + std::to_string(kQuotedCharacters + Characters(text.substr(at))) + " characters)";
    return out;
}

std::string Named(std::string_view text) {
    // Left bare only when it is short enough and Printable would escape nothing. Otherwise it is
    // quoted, so a tab or an overlong name shows inside quotes.
    return Characters(text) <= kQuotedCharacters && Printable(text) == text ? std::string(text) : Quoted(text);
}

namespace {

// Whether `c` takes no column of a terminal (a combining mark, a
// zero-width space or joiner) or two (a wide East Asian character).
bool IsZeroWidth(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE20 && c <= 0xFE2F);
}
bool IsWide(char32_t c) {
    // 0x303F is cut out of the wide range and counts as one column.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A byte NextUtf8 refuses is stepped over alone and takes one column.
        if (!NextUtf8(text, at, c)) {
            ++at, ++width;
            continue;
        }
        width += IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1;
    }
    return width;
}

namespace {

// UTF-16 after its byte-order mark, in UTF-8; a unit that isn't part of a
// character becomes U+FFFD, which a name then refuses.
std::string Utf16ToUtf8(std::string_view text, bool big_endian) {
    std::string out;
    // Builds a unit from two bytes, in the order the mark gives.
    auto unit = [&](std::size_t at) {
        const unsigned char a = static_cast<unsigned char>(text[at]), b = static_cast<unsigned char>(text[at + 1]);
        return static_cast<char32_t>(big_endian ? a << 8 | b : b << 8 | a);
    };
    // Starts past the two-byte mark that the caller has already matched.
    std::size_t at = 2;
    for (; at + 1 < text.size(); at += 2) {
        char32_t c = unit(at);
        // A high surrogate followed by a low one joins into a character above 0xFFFF. For example,
        // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < text.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10 | (unit(at + 2) - 0xDC00));
            at += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out += Utf8(c);
    }
    // An odd byte left at the end also becomes U+FFFD.
    if (at < text.size()) out += Utf8(0xFFFD);
    return out;
}

}  // namespace

// Writes the FF FE mark, then each character as one little-endian unit, or two for characters
// above 0xFFFF. U+1F600 gives D83D then DE00, and a refused byte becomes U+FFFD.
std::string Utf16LittleEndian(std::string_view text) {
    std::string out = "\xFF\xFE";
    auto unit = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        if (!NextUtf8(text, at, c)) c = 0xFFFD, ++at;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

std::string_view TextInUtf8(std::string_view text, NameCoding coding, std::string& decoded, int& note_line,
                            std::string& note) {
    for (const bool big_endian : {false, true})
        if (text.substr(0, 2) == (big_endian ? "\xFE\xFF" : "\xFF\xFE")) {
            decoded = Utf16ToUtf8(text, big_endian);
            note_line = 1;
            note = std::string("UTF-16 ") + (big_endian ? "big" : "little") +
                   "-endian (by its byte-order mark), converted to UTF-8";
            return decoded;
        }
    // Other codings pass the bytes through untouched, even with a UTF-8 mark.
    if (coding != NameCoding::kWindows1252) return text;
    // The UTF-8 mark is dropped before the check, so it never appears in the returned text.
    text = PastByteOrderMark(text);
    const std::size_t bad = Utf8ErrorAt(text);
    if (bad == std::string_view::npos) return text;
    // The note names the line holding the first bad byte: the newlines before it, plus one.
    note_line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + bad, '\n'));
    note = "not UTF-8, so the file is read as Windows-1252";
    // The whole text is read as Windows-1252, not only the part past the bad byte. The returned
    // view then points into `decoded`, which must outlive it.
    decoded = Windows1252ToUtf8(text);
    return decoded;
}

namespace {

struct LookAlike {
    char32_t c;
    const char* name;
    char looks_like;
};

constexpr LookAlike kLookAlikes[] = {{0x00A0, "NO-BREAK SPACE", ' '}, {0x2212, "MINUS SIGN", '-'}};

const char* const kDigitNames[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
constexpr char32_t kFullwidthZero = 0xFF10;

}  // namespace

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Empty or all-blank text gives an empty view. Only spaces and tabs are trimmed, not line
    // ends.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::string LookAlikeNote(std::string_view text) {
    char32_t c = 0;
    // Stops at the first byte NextUtf8 refuses and reports only the first look-alike found. For
    // example, U+2212 gives ` (U+2212 MINUS SIGN is not "-")`.
    for (std::size_t at = 0; NextUtf8(text, at, c);) {
        std::string name;
        char looks_like = 0;
        for (const LookAlike& look_alike : kLookAlikes)
            if (c == look_alike.c) name = look_alike.name, looks_like = look_alike.looks_like;
        // The ten fullwidth digits follow kFullwidthZero in order, so the offset picks both the
        // name and the ASCII digit. For example, U+FF13 gives THREE and '3'.
        if (c >= kFullwidthZero && c < kFullwidthZero + 10) {
            name = std::string("FULLWIDTH DIGIT ") + kDigitNames[c - kFullwidthZero];
            looks_like = static_cast<char>('0' + (c - kFullwidthZero));
        }
        if (looks_like) return " (" + CodePoint(c) + " " + name + " is not \"" + looks_like + "\")";
    }
    return "";
}

std::string_view PastByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

// Folds only A-Z, so bytes of UTF-8 characters are left as they are and SameButCase ignores only
// ASCII case.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameButCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
