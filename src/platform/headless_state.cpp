#include "headless_state.h"

namespace headless::internal {

State& Current() {
    static State state;
    return state;
}

// Each WCHAR is encoded as one code point in one to four bytes; U+00E9, say, gives 0xC0|3 = 0xC3,
// then 0x80|0x29 = 0xA9.
std::string Utf8Of(std::wstring_view text) {
    std::string bytes;
    for (const WCHAR character : text) {
        const auto c = static_cast<std::uint32_t>(character);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | c >> 18);
            bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// Tests give well-formed UTF-8; a stray byte stands for itself.
std::wstring WideOf(const std::string& text) {
    std::wstring wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the count of continuation bytes, and the mask keeps its
        // payload bits: C3 A9 gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // A lead byte whose continuation bytes would run past the end is kept as one character and
        // is not decoded.
        if (extra && i + extra >= text.size()) {
            wide += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        std::uint32_t c = extra ? lead & (0x3F >> extra) : lead;
        for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        wide += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return wide;
}

}  // namespace headless::internal

void headless::Reset() { internal::Current() = internal::State(); }
const std::vector<std::string>& headless::Calls() { return internal::Current().calls; }
