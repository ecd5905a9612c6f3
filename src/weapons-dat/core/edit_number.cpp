#include "edit_number.h"

#include <cmath>

namespace {

constexpr int kDigits = 12;

// 10 to the power `n`, exact for the powers a double holds exactly.
double PowerOfTen(int n) {
    double power = 1;
    for (int i = 0; i < (n < 0 ? -n : n); ++i) power *= 10;
    return n < 0 ? 1 / power : power;
}

}  // namespace

double Decimal(double value) {
    if (value == 0 || !std::isfinite(value)) return value;
    // First to the digits a double holds (DBL_DIG), which undoes its binary
    // error, then to kDigits in whole numbers: straight to kDigits would miss a
    // half that the binary value falls short of (996.899999999*5 is
    // 4984.4999999949..., not the 4984.499999995 it is on paper).
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    for (int tried = 0; tried < 3; ++tried) {
        const int shift = kHeldDigits - 1 - exponent;
        // Too small or too large to scale; its digits don't matter to a whole number.
        if (shift > 300 || shift < -300) return value;
        const double held = std::round(shift >= 0 ? value * PowerOfTen(shift) : value / PowerOfTen(-shift));
        // log10 may be a digit off next to a power of ten.
        if (std::fabs(held) >= PowerOfTen(kHeldDigits)) {
            ++exponent;
            continue;
        }
        if (std::fabs(held) < PowerOfTen(kHeldDigits - 1)) {
            --exponent;
            continue;
        }
        const long long cut = static_cast<long long>(PowerOfTen(kHeldDigits - kDigits));
        const long long magnitude = (std::llabs(std::llround(held)) + cut / 2) / cut;
        const double kept = static_cast<double>(held < 0 ? -magnitude : magnitude);
        // A whole number over an exact power of ten: rounded once, to the
        // double nearest the decimal.
        const int kept_shift = shift - (kHeldDigits - kDigits);
        return kept_shift >= 0 ? kept / PowerOfTen(kept_shift) : kept * PowerOfTen(-kept_shift);
    }
    return value;
}

double RoundHalfAway(double value) { return std::round(value); }

std::string WholeText(double whole) {
    if (std::fabs(whole) < 1e15) return std::to_string(static_cast<long long>(whole));
    // Past what a long long of 15 digits spells exactly: the 12 digits, then zeros.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(whole))));
    const long long digits = std::llround(whole / PowerOfTen(exponent - (kDigits - 1)));
    return std::to_string(digits) + std::string(exponent - (kDigits - 1), '0');
}
