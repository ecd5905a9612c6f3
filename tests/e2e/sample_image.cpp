// The sample image on its own, free of Windows, so the native tests of the
// command-line tool can share it.
#include <cstdio>
#include <cstring>

#include "weapons_file.h"

namespace {

void Put16(Image& image, int at, unsigned value) {
    image[at] = value & 0xFF;
    image[at + 1] = (value >> 8) & 0xFF;
}

}  // namespace

Image SampleImage() {
    Image image(dat::kImageSize, 0);
    image[dat::kTagAt] = dat::kTag;
    image[1] = 0x99;
    image[dat::kCountAt] = dat::kWeapons;
    image[3] = 0x77;
    for (int row = 0; row < dat::kWeapons; ++row) {
        int id = row * 6 - 40;  // -40..110: both signs
        std::memcpy(&image[dat::IdAt(row)], &id, 4);
        // Short names followed by junk, which a save must keep.
        char name[dat::kNameSize];
        std::memset(name, 'a' + row % 26, sizeof name);
        std::snprintf(name, sizeof name, "Gun %c%d", 'A' + row, row * 7);
        std::memcpy(&image[dat::NameAt(row)], name, sizeof name);
        for (int k = 0; k < dat::kStats; ++k) Put16(image, dat::StatAt(row, k), (row * 2531 + k * 977) % 65536);
        for (int j = 0; j < dat::kBytes; ++j) image[dat::ByteAt(row, j)] = (row * dat::kBytes + j) * 37 % 256;
    }
    // ID 200 with zero upper bytes: shown as -56, saved as C8 FF FF FF.
    const unsigned char odd_id[4] = {0xC8, 0, 0, 0};
    std::memcpy(&image[dat::IdAt(3)], odd_id, 4);
    std::memcpy(&image[dat::NameAt(4)], "SixteenCharsLong", dat::kNameSize);
    Put16(image, dat::StatAt(5, 0), 65535);
    Put16(image, dat::StatAt(5, 7), 0);
    image[dat::ByteAt(6, 14)] = 255;
    return image;
}
