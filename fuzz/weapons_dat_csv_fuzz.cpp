// Arbitrary bytes as a CSV for weapons-dat load. Whatever the input, nothing
// crashes or reads past it. A CSV that loads is a table whose dump is as
// documented (checked here by a reader of its own: the header, rows 0..25 in
// order, each value in its column's range, quotes exactly where needed, LF
// line ends, no byte-order mark, UTF-8) and loads back to the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "table_csv.h"
#include "weapons_dat.h"
#include "windows1252.h"

namespace {

constexpr std::string_view kHeader =
    "row,id,name,range,unkn0,ammo,damage,unkn1,unkn2,overheat,recover,val0,val1,val2,val3,val4,val5,val6,val7,"
    "val8,val9,val10,val11,val12,val13,val14,name_bytes";
constexpr int kFields = 27;

void Require(bool ok) {
    if (!ok) std::abort();
}

// One field at `at`, quoted only when it holds a comma, a quote, CR or LF.
std::string Field(std::string_view csv, std::size_t& at) {
    std::string text;
    if (at < csv.size() && csv[at] == '"') {
        for (++at;; ++at) {
            Require(at < csv.size());
            if (csv[at] == '"') {
                if (at + 1 < csv.size() && csv[at + 1] == '"') {
                    text += csv[++at];
                    continue;
                }
                ++at;
                break;
            }
            text += csv[at];
        }
        Require(text.find_first_of(",\"\r\n") != std::string::npos);
    } else {
        while (at < csv.size() && csv[at] != ',' && csv[at] != '\n') text += csv[at++];
        Require(text.find_first_of("\"\r") == std::string::npos);
    }
    return text;
}

long Number(const std::string& text, long min, long max) {
    Require(!text.empty() && text.size() <= 6 && text.find_first_not_of("-0123456789") == std::string::npos);
    Require(text == "0" || (text[0] != '0' && text.rfind("-0", 0) != 0));
    const long value = std::strtol(text.c_str(), nullptr, 10);
    Require(value >= min && value <= max);
    return value;
}

void CheckDump(std::string_view csv) {
    Require(csv.substr(0, kHeader.size() + 1) == std::string(kHeader) + "\n");
    std::size_t at = kHeader.size() + 1;
    for (int row = 0; row < kWeaponCount; ++row) {
        std::vector<std::string> fields;
        for (;;) {
            fields.push_back(Field(csv, at));
            Require(at < csv.size());
            if (csv[at++] == '\n') break;
        }
        Require(fields.size() == kFields);
        Require(Number(fields[0], row, row) == row);
        Number(fields[1], -128, 127);
        for (int i = 3; i < 3 + kStatCount; ++i) Number(fields[i], 0, 65535);
        for (int i = 3 + kStatCount; i < kFields - 1; ++i) Number(fields[i], 0, 255);
        Require(fields[2].find('\0') == std::string::npos);
        std::size_t characters = 0;  // UTF-8 bytes that start one
        for (char c : fields[2]) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        Require(characters <= kNameSize);
        Require(fields[kFields - 1].size() == 3 * kNameSize - 1);
    }
    Require(at == csv.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!LoadTableCsv(text, "fuzz.csv").problems.empty()) return 0;
    unsigned char image[kImageSize];
    EncodeWeapons(image);
    const std::string csv = DumpTableCsv();
    CheckDump(csv);
    Require(Utf8ErrorAt(csv) == std::string_view::npos);

    // Every loaded value fits its field: the image decodes to the same dump.
    DecodeWeapons(image);
    Require(DumpTableCsv() == csv);

    Require(LoadTableCsv(csv, "dump.csv").problems.empty());
    unsigned char again[kImageSize];
    EncodeWeapons(again);
    Require(std::memcmp(image, again, kImageSize) == 0);
    return 0;
}
