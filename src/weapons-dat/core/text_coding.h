// The text codings of the tool. Names are stored as Windows-1252 bytes; the
// CSV is UTF-8. Windows-1252 is as the WHATWG Encoding Standard defines it:
// every byte is one character (the five bytes without a letter, 81 8D 8F 90
// 9D, are U+0081 and so on), so any name converts to UTF-8 and back
// unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a name's bytes stand in the CSV: as Windows-1252 characters in UTF-8,
// or (--raw-names, as 1.0.0 did) as the bytes themselves.
enum class NameCoding { kWindows1252, kRaw };

// Each byte of `bytes` read as its Windows-1252 character, in UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);

// The Windows-1252 byte of character `c`, or -1 when it has none.
int Windows1252Byte(char32_t c);

// Reads one well-formed UTF-8 character at `at` into `c` and moves past it;
// false, with `at` unchanged, when the bytes there aren't one.
bool NextUtf8(std::string_view text, std::size_t& at, char32_t& c);

// Where `text` stops being well-formed UTF-8, or npos when it doesn't.
std::size_t Utf8ErrorAt(std::string_view text);

// `c` in UTF-8.
std::string Utf8(char32_t c);

// `text` past its UTF-8 byte-order mark, when it begins with one.
std::string_view PastByteOrderMark(std::string_view text);

// An ASCII letter in lower case, any other byte as it is: names of columns,
// functions and file endings match in any case, whatever the locale.
char AsciiLower(char c);

// Whether `a` and `b` are the same but for the case of ASCII letters.
bool SameButCase(std::string_view a, std::string_view b);

// "U+00E9", for messages.
std::string CodePoint(char32_t c);

// How many characters of a text a message shows: a hostile cell of a
// million says no more than a real one.
constexpr std::size_t kQuotedCharacters = 60;

// The characters of `text` as Quoted counts them: a byte that isn't part of
// a UTF-8 character is one.
std::size_t Characters(std::string_view text);

// `text` as a terminal is to show it, the one escaping of outside text
// there (names, paths, cells, option values): each control character (a
// tab and a line end too) and each byte that isn't part of a UTF-8
// character as \x1B, a C1 control as \u0085; the rest as it is, uncut.
std::string Printable(std::string_view text);

// `text` in double quotes for messages, escaped as Printable escapes it and
// '"' and '\' after a '\'. Past kQuotedCharacters characters it is cut,
// never inside a character, and said to be: "AAA"… (1000000 characters).
std::string Quoted(std::string_view text);

// A word a message shows bare, such as a column name: as it is when it has
// no more than kQuotedCharacters characters and nothing to escape, else as
// Quoted shows it.
std::string Named(std::string_view text);

// How many columns of a terminal `text` takes, as Printable shows it: one
// a character, none for a combining mark, two for a wide East Asian one.
std::size_t DisplayWidth(std::string_view text);

// A CSV's `text` as the readers take it: UTF-16 with its byte-order mark
// (Notepad's "Unicode", Excel's "Unicode text") converted into `decoded`;
// with kWindows1252, a UTF-8 byte-order mark dropped and a text that isn't
// UTF-8 read as Windows-1252 into `decoded`. Either is said by `note`, of
// line `note_line`.
std::string_view TextInUtf8(std::string_view text, NameCoding coding, std::string& decoded, int& note_line,
                            std::string& note);

// UTF-8 `text` as UTF-16 little-endian after its byte-order mark, the form
// TextInUtf8 converts back; a byte that isn't part of a UTF-8 character
// becomes U+FFFD.
std::string Utf16LittleEndian(std::string_view text);

// `text` without the spaces and tabs around it.
std::string_view Trimmed(std::string_view text);

// " (U+2212 MINUS SIGN is not "-")" for the first character of `text` that
// only looks like a digit, a sign or a space, or "".
std::string LookAlikeNote(std::string_view text);
