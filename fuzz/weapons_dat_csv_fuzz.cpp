// Arbitrary bytes as a CSV for weapons-dat load. Whatever the input, nothing
// crashes or reads past it; a CSV that loads is a table whose dump loads
// back to the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "table_csv.h"
#include "weapons_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!LoadTableCsv(text, "fuzz.csv").problems.empty()) return 0;
    unsigned char image[kImageSize];
    EncodeWeapons(image);
    const std::string csv = DumpTableCsv();

    // Every loaded value fits its field: the image decodes to the same dump.
    DecodeWeapons(image);
    if (DumpTableCsv() != csv) std::abort();

    if (!LoadTableCsv(csv, "dump.csv").problems.empty()) std::abort();
    unsigned char again[kImageSize];
    EncodeWeapons(again);
    if (std::memcmp(image, again, kImageSize) != 0) std::abort();
    return 0;
}
