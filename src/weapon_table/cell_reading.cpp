/*
 * Takes cell texts into table fields without allocating. ReadNumberCell trims spaces and tabs,
 * takes one sign and decimal digits, then checks the range. ReadNameCell refuses a name that is
 * too long or holds a NUL, and only then hands it to PutNameBytes for the copy.
 */
#include "cell_reading.h"

#include <climits>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Digits past the largest int are not added, so a long number stays out of
// every range without overflowing.
NumberRead ReadNumberCell(const char* text, std::size_t length, int min, int max, int& value) {
    const char* at = text;
    const char* end = text + length;
    while (at < end && IsBlank(*at)) ++at;
    while (end > at && IsBlank(end[-1])) --end;
    if (at == end) return NumberRead::kEmpty;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    // A sign with no digits, as in "-" or " + ", is refused rather than read as empty.
    if (at == end) return NumberRead::kRefused;
    long long number = 0;
    for (; at < end; ++at) {
        if (*at < '0' || *at > '9') return NumberRead::kRefused;
        // For "99999999999" the tenth digit makes 9999999999, which is past INT_MAX, so the
        // eleventh is skipped; negated, it lies below any int min.
        if (number <= INT_MAX) number = number * 10 + (*at - '0');
    }
    if (negative) number = -number;
    if (number < min || number > max) return NumberRead::kRefused;
    value = static_cast<int>(number);
    return NumberRead::kTaken;
}

NameRead ReadNameCell(const char* bytes, std::size_t length, char (&stored)[kNameSize]) {
    if (length > static_cast<std::size_t>(kNameSize)) return NameRead::kTooLong;
    if (std::memchr(bytes, '\0', length)) return NameRead::kHoldsNul;
    PutNameBytes(stored, bytes, length);
    return NameRead::kTaken;
}

void PutNameBytes(char (&stored)[kNameSize], const char* bytes, std::size_t length) {
    std::memcpy(stored, bytes, length);
    if (length < static_cast<std::size_t>(kNameSize)) stored[length] = '\0';
}
