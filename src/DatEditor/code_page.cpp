#include "code_page.h"

#include <cstring>

namespace {

// The most bytes one character takes in any code page, and the most UTF-16
// units.
constexpr int kMostBytes = 8;
constexpr int kMostUnits = 2;

bool IsHigh(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLow(wchar_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

// Each character goes to the code page and back alone: one it lacks comes
// back as the default character or a best fit, not as itself.
unsigned FirstOutsideCodePage(const wchar_t* text) {
    for (const wchar_t* at = text; *at;) {
        const int units = IsHigh(at[0]) && IsLow(at[1]) ? 2 : 1;
        char bytes[kMostBytes];
        wchar_t back[kMostUnits + 1];
        const int size = WideCharToMultiByte(CP_ACP, 0, at, units, bytes, kMostBytes, nullptr, nullptr);
        if (size <= 0 || MultiByteToWideChar(CP_ACP, 0, bytes, size, back, kMostUnits + 1) != units ||
            std::memcmp(back, at, units * sizeof(wchar_t)) != 0)
            return units == 2 ? 0x10000 + ((at[0] - 0xD800u) << 10) + (at[1] - 0xDC00u) : static_cast<unsigned>(at[0]);
        at += units;
    }
    return 0;
}
