#include "cells.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Spaces anywhere are ignored; empty is all zeros.
bool ParseHexBytes(std::string_view text, char (&bytes)[kNameSize]) {
    std::memset(bytes, 0, kNameSize);
    int digits = 0;
    for (char c : text) {
        if (c == ' ') continue;
        int d = HexDigit(c);
        if (d < 0 || digits == 2 * kNameSize) return false;
        bytes[digits / 2] = static_cast<char>(bytes[digits / 2] << 4 | d);
        ++digits;
    }
    return digits == 0 || digits == 2 * kNameSize;
}

// An optional sign and decimal digits. Values far past any range are held
// at a bound that is still out of range, so they can't overflow.
bool ParseWhole(std::string_view text, long long& value) {
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) negative = text[at++] == '-';
    if (at == text.size()) return false;
    value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        if (value < INT_MAX) value = value * 10 + (text[at] - '0');
    }
    if (negative) value = -value;
    return true;
}

// Stores a number cell's value, spaces around it ignored; otherwise says why
// it isn't one.
std::string ReadNumber(std::string_view cell, ColumnKind kind, int& value) {
    const Range range = NumberRange(kind);
    const std::string expected = "a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max);
    const std::string_view text = Trimmed(cell);
    if (text.empty()) return "the cell is empty, expected " + expected;
    long long number = 0;
    if (!ParseWhole(text, number) || number < range.min || number > range.max)
        return "expected " + expected + ", got " + Quoted(cell) + LookAlikeNote(cell);
    value = static_cast<int>(number);
    return "";
}

// A name cell's stored bytes, or why it has none.
std::string NameBytes(std::string_view cell, NameCoding coding, std::string& bytes) {
    const std::string limit = "a name has at most " + std::to_string(kNameSize);
    if (coding == NameCoding::kRaw) {
        bytes.assign(cell);
    } else {
        bytes.clear();
        std::size_t characters = 0;
        char32_t c = 0;
        for (std::size_t at = 0; NextUtf8(cell, at, c); ++characters) {
            const int b = Windows1252Byte(c);
            if (c == 0xFFFD)
                return Quoted(cell) + " holds U+FFFD, the mark a program leaves where it couldn't read a " +
                       "character: type the name again";
            if (b < 0)
                return CodePoint(c) + " " + Quoted(Utf8(c)) +
                       " is not in Windows-1252, the names' encoding: " + Quoted(cell);
            // Past one too many only counted: a cell may be a megabyte.
            if (bytes.size() <= kNameSize) bytes += static_cast<char>(b);
        }
        if (characters > kNameSize)
            return limit + " characters, got " + std::to_string(characters) + ": " + Quoted(cell);
    }
    if (bytes.size() > kNameSize) {
        std::string why = limit + " bytes, got " + std::to_string(bytes.size());
        std::string as_characters;
        if (Utf8ErrorAt(cell) == std::string_view::npos &&
            NameBytes(cell, NameCoding::kWindows1252, as_characters).empty())
            why += " in UTF-8 for its " + std::to_string(as_characters.size()) +
                   " characters, which fit without --raw-names";
        return why + ": " + Quoted(cell);
    }
    if (bytes.find('\0') != std::string::npos) return "a name can't hold a NUL byte: " + Quoted(cell);
    return "";
}

}  // namespace

// Two hex digits a byte, spaces between bytes: a spreadsheet takes it for
// text, never for a number.
std::string HexBytes(const char (&bytes)[kNameSize]) {
    std::string text;
    for (unsigned char b : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", b);
        text += pair;
    }
    return text;
}

std::string NameText(const char (&name)[kNameSize], NameCoding coding) {
    const std::string bytes(name, strnlen(name, kNameSize));
    return coding == NameCoding::kRaw ? bytes : Windows1252ToUtf8(bytes);
}

std::string CellText(const Column& column, const Table& table, int row, NameCoding coding) {
    switch (column.kind) {
    case ColumnKind::kName: return NameText(table.name[row], coding);
    case ColumnKind::kNameBytes: return HexBytes(table.name[row]);
    case ColumnKind::kRow: return std::to_string(row);
    default: return std::to_string(NumberCell(table, row, column));
    }
}

std::string ReadCell(const Column& column, std::string_view text, NameCoding coding, Value& value) {
    value = Value();
    switch (column.kind) {
    case ColumnKind::kName: {
        std::string name;
        const std::string why = NameBytes(text, coding, name);
        if (why.empty()) std::memcpy(value.name, name.data(), name.size());
        return why;
    }
    case ColumnKind::kNameBytes:
        if (ParseHexBytes(text, value.name)) return "";
        return "expected " + std::to_string(kNameSize) + " bytes in hex or nothing, got " + Quoted(text);
    default: return ReadNumber(text, column.kind, value.number);
    }
}

std::string JoinedName(const Value& text, const Value& stored, NameCoding coding, char (&name)[kNameSize]) {
    std::memcpy(name, stored.name, kNameSize);
    PutNameText(name, NameTextOf(text.name));
    const std::string_view own_text = NameTextOf(stored.name);
    if (own_text.empty() || own_text == NameTextOf(text.name)) return "";
    return "name " + Quoted(NameText(text.name, coding)) + " taken; name_bytes' own text " +
           Quoted(NameText(stored.name, coding)) + " was not used";
}

std::string ValueText(const Column& field, const Value& value) {
    if (field.kind != ColumnKind::kName) return std::to_string(value.number);
    return IsPlainName(value.name) ? Quoted(NameText(value.name, NameCoding::kWindows1252)) : HexBytes(value.name);
}

std::string WeaponLabel(const Table& table, int row, NameCoding coding) {
    return "row " + std::to_string(row) + " " + Quoted(NameText(table.name[row], coding));
}
