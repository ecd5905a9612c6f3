// Arbitrary bytes through the codec, checked against the file's documented
// layout (the tests' own, not the codec's constants) and rules typed here:
// the header check reads nothing past the input, accepts exactly what the
// format accepts and names each fault it finds; a valid input decodes field for field as documented; and
// the input, taken as any table values at all, encodes field for field as
// documented.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../tests/documented_layout.h"
#include "weapons_dat.h"

// The oracle isn't what the fuzzer should explore: no coverage feedback from
// its comparisons, which would also cost most of each run.
#define ORACLE __attribute__((no_sanitize("coverage")))

namespace {

int* const stats[8] = {val_range, val_unkn0, val_ammo, val_damage, val_unkn1, val_unkn2, val_overheat, val_recover};

ORACLE void Expect(long long expected, long long actual, const char* what, int row, int field) {
    if (expected == actual) return;
    std::fprintf(stderr, "%s, row %d field %d: expected %lld, got %lld\n", what, row, field, expected, actual);
    std::abort();
}

// The low byte, signed; stats unsigned 16-bit little-endian; values one
// unsigned byte; names all 16 bytes.
ORACLE void CheckDecoded(const std::uint8_t* image) {
    for (int i = 0; i < 26; ++i) {
        const std::uint8_t* r = image + dat::Record(i);
        int id = r[0] < 128 ? r[0] : r[0] - 256;
        Expect(id, val_id[i], "decoded ID", i, 0);
        Expect(0, std::memcmp(val_name[i], r + dat::kNameAt, 16), "decoded name", i, 0);
        for (int k = 0; k < 8; ++k)
            Expect(r[dat::kStatAt + 2 * k] | r[dat::kStatAt + 2 * k + 1] << 8, stats[k][i], "decoded stat", i, k);
        for (int j = 0; j < 15; ++j) Expect(r[dat::kBytesAt + j], val_val[15 * i + j], "decoded value", i, j);
    }
}

// Any table values at all: the input, repeated to fill every element.
ORACLE void FillTable(const std::uint8_t* data, std::size_t size) {
    int* const int_columns[9] = {val_id,   stats[0], stats[1], stats[2], stats[3],
                                 stats[4], stats[5], stats[6], stats[7]};
    std::uint8_t source[sizeof int_columns / sizeof int_columns[0] * sizeof val_id + sizeof val_name + sizeof val_val];
    for (std::size_t at = 0; at < sizeof source; at += size)
        std::memcpy(source + at, data, std::min(size, sizeof source - at));
    const std::uint8_t* in = source;
    for (int* column : int_columns) {
        std::memcpy(column, in, sizeof val_id);
        in += sizeof val_id;
    }
    std::memcpy(val_name, in, sizeof val_name);
    std::memcpy(val_val, in + sizeof val_name, sizeof val_val);
}

// Too short below a whole file; then byte 0 and byte 2, each where the input
// has it and it isn't 4 and 26, with what it holds, in that order.
ORACLE void CheckFaults(const std::uint8_t* data, std::size_t size) {
    const ImageFaults faults = WeaponsImageFaults(data, size);
    Expect(size < dat::kImageSize, faults.too_short, "too short", -1, 0);
    const std::size_t checked[2][2] = {{dat::kTagAt, dat::kTag}, {dat::kCountAt, dat::kWeapons}};
    int wrong = 0;
    for (const auto& [at, expected] : checked) wrong += at < size && data[at] != expected;
    Expect(wrong, faults.header_faults, "header faults", -1, 0);
    int n = 0;
    for (const auto& [at, expected] : checked) {
        if (at >= size || data[at] == expected) continue;
        Expect(at, faults.header[n].at, "header fault's byte", -1, n);
        Expect(data[at], faults.header[n].found, "header fault's value", -1, n);
        Expect(expected, faults.header[n].expected, "header fault's expected value", -1, n);
        ++n;
    }
}

// Header 4, 0, 26, 0. The ID's low byte, then FF FF FF for a negative ID and
// 00 00 00 otherwise; stats as (v mod 256, v div 256) with truncating div and
// mod, low 8 bits of each; values their low 8 bits; names as they are.
ORACLE void CheckEncoded(const unsigned char* image) {
    const unsigned char header[4] = {4, 0, 26, 0};
    for (int b = 0; b < 4; ++b) Expect(header[b], image[b], "encoded header", -1, b);
    for (int i = 0; i < 26; ++i) {
        const unsigned char* r = image + dat::Record(i);
        long long id = val_id[i];
        Expect(id & 0xFF, r[0], "encoded ID byte 0", i, 0);
        for (int b = 1; b < 4; ++b) Expect(id < 0 ? 0xFF : 0x00, r[b], "encoded ID byte above the low one", i, b);
        Expect(0, std::memcmp(r + dat::kNameAt, val_name[i], 16), "encoded name", i, 0);
        for (int k = 0; k < 8; ++k) {
            long long v = stats[k][i];
            Expect((v % 256) & 0xFF, r[dat::kStatAt + 2 * k], "encoded stat low byte", i, k);
            Expect((v / 256) & 0xFF, r[dat::kStatAt + 2 * k + 1], "encoded stat high byte", i, k);
        }
        for (int j = 0; j < 15; ++j) Expect(val_val[15 * i + j] & 0xFF, r[dat::kBytesAt + j], "encoded value", i, j);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool valid = size >= dat::kImageSize && data[dat::kTagAt] == dat::kTag && data[dat::kCountAt] == dat::kWeapons;
    Expect(valid, IsValidWeaponsImage(data, size), "header check", -1, 0);
    CheckFaults(data, size);
    if (valid) {
        DecodeWeapons(data, the_table);
        CheckDecoded(data);
    }
    if (size == 0) return 0;
    FillTable(data, size);
    unsigned char image[dat::kImageSize];
    EncodeWeapons(the_table, image);
    CheckEncoded(image);
    return 0;
}
