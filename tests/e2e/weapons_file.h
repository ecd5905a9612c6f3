// Weapons.dat images and the grid text they should produce, worked out here
// on their own rather than with the editor's codec, so that the two can't
// share a mistake.
#pragma once

#include <string>
#include <vector>

#include "../documented_layout.h"

using Image = std::vector<unsigned char>;

// A valid image in which every field differs and the awkward cases occur:
// junk after name terminators, a 16-byte name, negative IDs, an ID whose
// upper bytes don't follow its sign, stats of 0 and 65535, and header bytes 1
// and 3 that aren't 0.
Image SampleImage();

// The text the grid should show for cell `id` after `image` is opened.
std::string CellTextFor(const Image& image, int id);

// What saving a grid loaded from `image`, untouched, writes: the header's
// spare bytes cleared and ID bytes made to follow the sign of their low
// byte; names, 16-byte ones too, as they were.
Image Normalized(const Image& image);

void WriteImage(const std::wstring& path, const Image& image);
Image ReadImage(const std::wstring& path);
bool FileExists(const std::wstring& path);

// "offset 41 is 0x00, expected 0xFF; offset ..." or empty when equal.
std::string DescribeDifference(const Image& actual, const Image& expected);
