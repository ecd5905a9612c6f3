// The arithmetic of weapons-dat edit, as a person computes on paper: a
// number is used as written, each result of an operation is taken to 12
// significant digits, so that decimal inputs behave as they read (10*1.15 is
// 11.5, not the 11.499... of binary fractions), and a whole number is
// rounded to with halves away from zero.
#pragma once

#include <limits>
#include <string>

// The significant digits a double holds whatever its value: a literal of at
// most so many is used exactly as written, and a result is held to them
// before it is taken to 12.
constexpr int kHeldDigits = std::numeric_limits<double>::digits10;

// `value` to its nearest number of 12 significant digits.
double Decimal(double value);

// The whole number nearest `value`, halves away from zero.
double RoundHalfAway(double value);

// A finite whole number (up to 12 significant digits past 15 digits) as
// digits, for messages: the same text on every system, with no exponent.
std::string WholeText(double whole);
