#include "image_check.h"

#include "weapons_dat.h"

namespace {

void CheckHeaderByte(const unsigned char* image, std::uint64_t length, std::size_t at, int expected,
                     std::vector<std::string>& problems) {
    if (at < length && image[at] != expected)
        problems.push_back("header byte " + std::to_string(at) + " is " + std::to_string(image[at]) + ", expected " +
                           std::to_string(expected));
}

}  // namespace

std::vector<std::string> ImageProblems(const unsigned char* image, std::uint64_t length) {
    std::vector<std::string> problems;
    if (length < kImageSize)
        problems.push_back("too short: " + std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                           ", expected at least " + std::to_string(kImageSize));
    CheckHeaderByte(image, length, kHeaderTagAt, kHeaderTag, problems);
    CheckHeaderByte(image, length, kHeaderCountAt, kWeaponCount, problems);
    return problems;
}

std::string NotAWeaponsDat(const std::vector<std::string>& problems) {
    std::string text = "not a Weapons.dat";
    for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : ": ") + problems[i];
    return text;
}
