// Whole files in and out. Paths are the system's narrow (ANSI) ones.
#pragma once

#include <string>
#include <string_view>

// The system's reason for the last failed call, in words.
std::string SystemReason();

// Reads all of `path` into `bytes`; on failure `error` says why.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Writes `bytes` to a new file beside `path` and moves it over `path`, so
// `path` is either untouched or whole. On failure `error` says why and no
// temporary file is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
