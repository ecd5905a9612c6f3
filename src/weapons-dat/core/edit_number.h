// The arithmetic of weapons-dat edit, as a person computes on paper: a
// number is used as written, each result of an operation is taken to 12
// significant digits, so that decimal inputs behave as they read (10*1.15 is
// 11.5, not the 11.499... of binary fractions), and a whole number is
// rounded to with halves away from zero.
#pragma once

#include <string>

// `value` to its nearest number of 12 significant digits.
double Decimal(double value);

// The whole number nearest `value`, halves away from zero.
double RoundHalfAway(double value);

// A whole number (up to 12 significant digits past 15 digits) as digits, for
// messages: the same text on every system, with no exponent.
std::string WholeText(double whole);
