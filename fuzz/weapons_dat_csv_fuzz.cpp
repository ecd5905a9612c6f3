// Arbitrary bytes as a CSV for weapons-dat load. Whatever the input, nothing
// crashes or reads past it. A reader of its own here knows the documented
// form of a dump: the header, rows 0..25 in order, each value in its
// column's range without sign or leading zero, quotes exactly where needed,
// LF line ends, no byte-order mark, names of at most 16 Windows-1252
// characters in UTF-8 whose bytes and NUL begin name_bytes (two capital hex
// digits a byte). An input of that form loads and dumps back to itself; any
// CSV that loads dumps to that form, and loads back to the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "table_codec.h"
#include "table_csv.h"
#include "text_coding.h"

namespace {

constexpr std::string_view kHeader =
    "row,id,name,range,unkn0,ammo,damage,unkn1,unkn2,overheat,recover,val0,val1,val2,val3,val4,val5,val6,val7,"
    "val8,val9,val10,val11,val12,val13,val14,name_bytes\n";
constexpr std::size_t kFields = 27;

void Require(bool ok) {
    if (!ok) std::abort();
}

// One field at `at`, false unless it is quoted exactly when it holds a
// comma, a quote, CR or LF.
bool Field(std::string_view csv, std::size_t& at, std::string& text) {
    if (at < csv.size() && csv[at] == '"') {
        for (++at;; ++at) {
            if (at >= csv.size()) return false;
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
        return text.find_first_of(",\"\r\n") != std::string::npos;
    }
    while (at < csv.size() && csv[at] != ',' && csv[at] != '\n') text += csv[at++];
    return text.find_first_of("\"\r") == std::string::npos;
}

bool Number(const std::string& text, long min, long max) {
    const std::string digits = text.substr(!text.empty() && text[0] == '-');
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (digits[0] == '0' && text != "0") return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value >= min && value <= max;
}

// The name's Windows-1252 bytes and its NUL begin the stored bytes, given as
// 16 pairs of capital hex digits with a space between pairs.
bool Name(const std::string& name, const std::string& hex) {
    std::string bytes;
    char32_t c = 0;
    for (std::size_t at = 0; at < name.size();) {
        if (!NextUtf8(name, at, c) || c == 0 || Windows1252Byte(c) < 0) return false;
        bytes += static_cast<char>(Windows1252Byte(c));
    }
    if (bytes.size() > kNameSize || hex.size() != 3 * kNameSize - 1) return false;
    std::string stored;
    for (std::size_t i = 0; i < kNameSize; ++i) {
        const std::string pair = hex.substr(3 * i, 2);
        if (pair.find_first_not_of("0123456789ABCDEF") != std::string::npos) return false;
        if (i + 1 < kNameSize && hex[3 * i + 2] != ' ') return false;
        stored += static_cast<char>(std::strtol(pair.c_str(), nullptr, 16));
    }
    return stored.compare(0, bytes.size(), bytes) == 0 && (bytes.size() == kNameSize || stored[bytes.size()] == 0);
}

bool IsDumpForm(std::string_view csv) {
    if (csv.substr(0, kHeader.size()) != kHeader) return false;
    std::size_t at = kHeader.size();
    for (int row = 0; row < kWeaponCount; ++row) {
        std::vector<std::string> fields;
        for (;;) {
            fields.emplace_back();
            if (!Field(csv, at, fields.back()) || at >= csv.size()) return false;
            if (csv[at++] == '\n') break;
            if (csv[at - 1] != ',') return false;
        }
        if (fields.size() != kFields || fields[0] != std::to_string(row) || !Number(fields[1], -128, 127)) return false;
        for (std::size_t i = 3; i < kFields - 1; ++i)
            if (!Number(fields[i], 0, i < 3 + kStatCount ? 65535 : 255)) return false;
        if (!Name(fields[2], fields[kFields - 1])) return false;
    }
    return at == csv.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool dump_form = IsDumpForm(text);
    Table table;
    if (!LoadTableCsv(text, "fuzz.csv", table).problems.empty()) {
        Require(!dump_form);
        return 0;
    }
    const std::string image = EncodedTable(table);
    const std::string csv = DumpTableCsv(table);
    Require(IsDumpForm(csv));
    Require(!dump_form || csv == text);

    // Every loaded value fits its field: the image decodes to the same dump.
    Require(DumpTableCsv(DecodedTable(reinterpret_cast<const unsigned char*>(image.data()))) == csv);

    Table again;
    Require(LoadTableCsv(csv, "dump.csv", again).problems.empty());
    Require(EncodedTable(again) == image);
    return 0;
}
