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
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int shift = kDigits - 1 - exponent;
    // Too small or too large to scale; its digits don't matter to a whole number.
    if (shift > 300 || shift < -300) return value;
    // Scaled up, divided by a power that is exact: the quotient of two exact
    // integers rounds once, to the double nearest the decimal.
    if (shift >= 0) return std::round(value * PowerOfTen(shift)) / PowerOfTen(shift);
    return std::round(value / PowerOfTen(-shift)) * PowerOfTen(-shift);
}

double RoundHalfAway(double value) { return std::round(Decimal(value)); }

std::string WholeText(double whole) {
    if (std::fabs(whole) < 1e15) return std::to_string(static_cast<long long>(whole));
    // Past what a long long of 15 digits spells exactly: the 12 digits, then zeros.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(whole))));
    const long long digits = std::llround(whole / PowerOfTen(exponent - (kDigits - 1)));
    return std::to_string(digits) + std::string(exponent - (kDigits - 1), '0');
}
