/*
 * Converts single cells between a table's stored form and the CSV's text: CsvCellText and HexBytes
 * write cells for dump, ReadCell parses them for load into a Value, and JoinedName merges a name's
 * text cell with its name_bytes cell. Name text passes through Windows-1252, one byte per
 * character, unless the raw coding keeps the bytes as typed. Parsing returns "" on success, or
 * else the message to show, built from the verdicts of ReadNumberCell and ReadNameCell. ValueText
 * and WeaponLabel format values and rows for those messages.
 */
#include "cells.h"

#include <cstdio>
#include <cstring>

#include "cell_reading.h"

namespace {

// Returns the digit's value, 0..15, in either letter case, or -1 for anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Spaces anywhere are ignored; empty is all zeros.
bool ParseHexBytes(std::string_view text, char (&bytes)[kNameSize]) {
    // Zeroed first, so an empty cell gives 16 zero bytes.
    std::memset(bytes, 0, kNameSize);
    int digits = 0;
    for (char c : text) {
        // Spaces are skipped even inside a pair, so "4 1" reads as the byte 0x41 just as "41"
        // does.
        if (c == ' ') continue;
        int d = HexDigit(c);
        // A 33rd digit fails here, before anything is written past the 16 bytes.
        if (d < 0 || digits == 2 * kNameSize) return false;
        // Each digit moves its byte's earlier digit into the high half: 4 then 1 give 0x04, then
        // 0x41.
        bytes[digits / 2] = static_cast<char>(bytes[digits / 2] << 4 | d);
        ++digits;
    }
    // Any count from 1 to 31 digits is refused.
    return digits == 0 || digits == 2 * kNameSize;
}

// A number cell's value stored as the editor's Save takes it; otherwise why
// it isn't one.
std::string ReadNumberText(std::string_view cell, ColumnKind kind, int& value) {
    const Range range = NumberRange(kind);
    const std::string expected = "a whole number in " + std::to_string(range.min) + ".." + std::to_string(range.max);
    // Empty and refused cells are worded differently; only a refused cell is quoted, with
    // LookAlikeNote's hint added.
    switch (ReadNumberCell(cell.data(), cell.size(), range.min, range.max, value)) {
    case NumberRead::kTaken: return "";
    case NumberRead::kEmpty: return "the cell is empty, expected " + expected;
    case NumberRead::kRefused: break;
    }
    return "expected " + expected + ", got " + Quoted(cell) + LookAlikeNote(cell);
}

// A name cell's text as the names' bytes, `characters` of them in all, or
// why it has none. Windows-1252's characters are a byte each: past one too
// many they are only counted, as a cell may be a megabyte.
std::string NameBytes(std::string_view cell, NameCoding coding, std::string& bytes, std::size_t& characters) {
    characters = 0;
    // Raw names keep the cell's bytes exactly; characters stays 0, since the limit is then counted
    // in bytes.
    if (coding == NameCoding::kRaw) {
        bytes.assign(cell);
        return "";
    }
    bytes.clear();
    char32_t c = 0;
    for (std::size_t at = 0; NextUtf8(cell, at, c); ++characters) {
        const int b = Windows1252Byte(c);
        // U+FFFD is checked before the Windows-1252 test, so the message asks for the name to be
        // typed again instead of naming the character.
        if (c == 0xFFFD)
            return Quoted(cell) + " holds U+FFFD, the mark a program leaves where it couldn't read a " +
                   "character: type the name again";
        if (b < 0)
            return CodePoint(c) + " " + Quoted(Utf8(c)) +
                   " is not in Windows-1252, the names' encoding: " + Quoted(cell);
        // Bytes stop at 17, one past the limit, so a name that is too long still hands on more
        // than 16 bytes without copying the whole cell.
        if (bytes.size() <= kNameSize) bytes += static_cast<char>(b);
    }
    return "";
}

// A name cell's bytes over `name`, or why they don't go.
std::string ReadName(std::string_view cell, NameCoding coding, char (&name)[kNameSize]) {
    std::string bytes;
    std::size_t characters = 0;
    const std::string why = NameBytes(cell, coding, bytes, characters);
    if (!why.empty()) return why;
    switch (ReadNameCell(bytes.data(), bytes.size(), name)) {
    case NameRead::kTaken: return "";
    case NameRead::kHoldsNul: return "a name can't hold a NUL byte: " + Quoted(cell);
    case NameRead::kTooLong: break;
    }
    const std::string limit = "a name has at most " + std::to_string(kNameSize);
    // Non-raw names are measured in characters, counted in full by NameBytes.
    if (coding != NameCoding::kRaw)
        return limit + " characters, got " + std::to_string(characters) + ": " + Quoted(cell);
    std::string why_raw = limit + " bytes, got " + std::to_string(bytes.size());
    char as_characters[kNameSize];
    // A raw name that is valid UTF-8 is tried again as Windows-1252: a 10-character name with 7
    // accented letters is 17 bytes of UTF-8 but fits as 10 characters, so the message suggests
    // dropping --raw-names. The retry is not raw, so it can't come back here.
    if (Utf8ErrorAt(cell) == std::string_view::npos && ReadName(cell, NameCoding::kWindows1252, as_characters).empty())
        why_raw +=
            " in UTF-8 for its " + std::to_string(Characters(cell)) + " characters, which fit without --raw-names";
    return why_raw + ": " + Quoted(cell);
}

}  // namespace

// Two hex digits a byte, spaces between bytes: a spreadsheet takes it for
// text, never for a number.
std::string HexBytes(const char (&bytes)[kNameSize]) {
    std::string text;
    for (unsigned char b : bytes) {
        char pair[4];
        // pair holds a space, two digits and the NUL; only the first byte has no space before it,
        // so the 16 bytes, NULs included, give 47 characters.
        std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", b);
        text += pair;
    }
    return text;
}

std::vector<ShownColumn> ShownColumns(const Table& table, const std::vector<std::size_t>& columns) {
    std::vector<ShownColumn> shown;
    // c indexes Columns() without a check.
    for (std::size_t c : columns) shown.push_back({c, &table, Columns()[c].name});
    return shown;
}

std::string NameText(const char (&name)[kNameSize], NameCoding coding) {
    // strnlen stops at the first NUL or at 16 bytes, so a name that fills all 16 with no NUL is
    // still read whole.
    const std::string bytes(name, strnlen(name, kNameSize));
    return coding == NameCoding::kRaw ? bytes : Windows1252ToUtf8(bytes);
}

std::string CsvCellText(const Column& column, const Table& table, int row, NameCoding coding) {
    switch (column.kind) {
    case ColumnKind::kName: return NameText(table.name[row], coding);
    // All 16 bytes are written, so whatever follows the name's NUL survives a dump and a load; the
    // row column writes the row's index.
    case ColumnKind::kNameBytes: return HexBytes(table.name[row]);
    case ColumnKind::kRow: return std::to_string(row);
    default: return std::to_string(NumberCell(table, row, column));
    }
}

std::string ReadCell(const Column& column, std::string_view text, NameCoding coding, Value& value) {
    // Starts from Value(), so nothing of an earlier cell stays in number or name.
    value = Value();
    switch (column.kind) {
    case ColumnKind::kName: return ReadName(text, coding, value.name);
    case ColumnKind::kNameBytes:
        if (ParseHexBytes(text, value.name)) return "";
        return "expected " + std::to_string(kNameSize) + " bytes in hex or nothing, got " + Quoted(text);
    default: return ReadNumberText(text, column.kind, value.number);
    }
}

std::string JoinedName(const Value& text, const Value& stored, NameCoding coding, char (&name)[kNameSize]) {
    std::memcpy(name, stored.name, kNameSize);
    PutNameText(name, NameTextOf(text.name));
    const std::string_view own_text = NameTextOf(stored.name);
    // There is no note when name_bytes' own text is empty (its first byte is NUL) or equal to the
    // name: a Gun name over name_bytes reading Gun gives "", but over name_bytes reading Sword it
    // gives the note.
    if (own_text.empty() || own_text == NameTextOf(text.name)) return "";
    return "name " + Quoted(NameText(text.name, coding)) + " taken; name_bytes' own text " +
           Quoted(NameText(stored.name, coding)) + " was not used";
}

std::string ValueText(const Column& field, const Value& value) {
    // Every field but name prints value.number.
    if (field.kind != ColumnKind::kName) return std::to_string(value.number);
    // A name that IsPlainName rejects is shown as hex, so every byte is visible.
    return IsPlainName(value.name) ? Quoted(NameText(value.name, NameCoding::kWindows1252)) : HexBytes(value.name);
}

std::string WeaponLabel(const Table& table, int row, NameCoding coding) {
    return "row " + std::to_string(row) + " " + Quoted(NameText(table.name[row], coding));
}
