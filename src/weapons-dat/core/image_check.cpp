/*
 * Turns the faults WeaponsImageFaults finds into sentences, then joins them into one "not a
 * Weapons.dat" message.
 */
#include "image_check.h"

#include "weapons_dat.h"

std::vector<std::string> ImageProblems(const unsigned char* image, std::uint64_t length) {
    const ImageFaults faults = WeaponsImageFaults(image, length);
    std::vector<std::string> problems;
    if (faults.too_short)
        problems.push_back("too short: " + std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                           ", expected at least " + std::to_string(kImageSize));
    // Only the first header_faults entries of header are filled.
    for (int i = 0; i < faults.header_faults; ++i) {
        const HeaderFault& fault = faults.header[i];
        problems.push_back("header byte " + std::to_string(fault.at) + " is " + std::to_string(fault.found) +
                           ", expected " + std::to_string(fault.expected));
    }
    return problems;
}

std::string NotAWeaponsDat(const std::vector<std::string>& problems) {
    std::string text = "not a Weapons.dat";
    // The first reason follows ": " and later ones follow "; ". With no reasons, the text is the
    // bare phrase.
    for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : ": ") + problems[i];
    return text;
}
