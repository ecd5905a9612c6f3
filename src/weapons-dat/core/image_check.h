// Why bytes aren't a Weapons.dat, in words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each reason a file of `length` bytes fails IsValidWeaponsImage, one a line
// ("too short: 1329 bytes, expected at least 1330"); none when it passes.
// `image` holds its first bytes, as many as an image has or all if fewer.
std::vector<std::string> ImageProblems(const unsigned char* image, std::uint64_t length);

// "not a Weapons.dat: REASON; REASON" for ImageProblems' findings.
std::string NotAWeaponsDat(const std::vector<std::string>& problems);
