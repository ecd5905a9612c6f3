// Arbitrary bytes through the header check, decode and encode. Whatever the
// input, nothing reads past it, and a valid image survives the round trip but
// for the bytes the format doesn't keep.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "weapons_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!IsValidWeaponsImage(data, size)) return 0;
    DecodeWeapons(data);
    unsigned char image[kImageSize];
    EncodeWeapons(image);

    unsigned char expected[kImageSize];
    std::memcpy(expected, data, kImageSize);
    expected[1] = expected[3] = 0;
    for (int row = 0; row < kWeaponCount; ++row) {
        unsigned char* id = expected + RecordAt(row) + kIdAt;
        std::memset(id + 1, (id[0] & 0x80) ? 0xFF : 0x00, kIdSize - 1);
    }
    if (std::memcmp(image, expected, kImageSize) != 0) std::abort();
    return 0;
}
