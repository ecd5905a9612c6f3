// Names are stored as Windows-1252 bytes; the CSV is UTF-8. Windows-1252 is
// as the WHATWG Encoding Standard defines it: every byte is one character
// (the five bytes without a letter, 81 8D 8F 90 9D, are U+0081 and so on), so
// any name converts to UTF-8 and back unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
