// What a run of the built weapons-dat gave, for the tests that run it.
#pragma once

#include <filesystem>
#include <string>

#include "table_fixture.h"

struct Result {
    int status;
    std::string out;
    std::string err;
};

// A file's bytes as text.
inline std::string Text(const std::filesystem::path& path) {
    Image bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}
