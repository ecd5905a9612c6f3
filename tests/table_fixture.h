// Helpers shared by the tests: reset the table, build images by hand, and
// compare images field by field.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "weapons_dat.h"

using Image = std::vector<unsigned char>;

void ClearTable();

// A valid image whose every record is zero.
Image BlankImage();

// The field of the image that holds byte `at`, named for failure messages
// ("header byte 1", "record 3 name byte 5", "record 0 stat 2 byte 1").
std::string FieldAt(std::size_t at);

// Passes when both images are equal, naming each differing field otherwise.
::testing::AssertionResult SameImage(const Image& expected, const Image& actual);

// Encodes the current table into a fresh image.
Image EncodeTable();

// A file's bytes, and a file made of bytes.
Image ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Image& bytes);

// An empty folder of the running test's own under the system's temp folder.
std::filesystem::path ScratchDir();
