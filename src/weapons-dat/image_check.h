// Why bytes aren't a Weapons.dat, in words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Each reason the image fails IsValidWeaponsImage, one a line ("too short:
// 1329 bytes, expected at least 1330"); none when it passes. Never reads
// past image[length - 1].
std::vector<std::string> ImageProblems(const unsigned char* image, std::size_t length);
