// UTF-8, as weapons-dat holds every name and text, to the system's wide
// characters and back (UTF-16 on Windows; the stand-in's wchar_t holds whole
// code points), by the system's own converter.
#pragma once

#include <string>

std::wstring WideText(const std::string& text);
std::string Utf8Text(const std::wstring& text);
