// The one name a write's new file has beside its target, on both systems:
// TARGET.PID.tmp, then TARGET.PID-1.tmp and on while a name is taken.
#pragma once

#include <cstddef>

// How many names a write tries before it gives up.
constexpr int kTemporaryNames = 10;

// The name of try `tried` (0 first) into `name` of `size` characters; false
// when it doesn't fit.
template <typename Char>
bool TemporaryName(const Char* target, unsigned long pid, int tried, Char* name, std::size_t size) {
    std::size_t at = 0;
    auto put = [&](Char c) {
        if (at + 1 >= size) return false;
        name[at++] = c;
        return true;
    };
    auto put_number = [&](unsigned long number) {
        Char digits[24];
        int count = 0;
        do digits[count++] = static_cast<Char>('0' + number % 10);
        while ((number /= 10) != 0);
        while (count > 0)
            if (!put(digits[--count])) return false;
        return true;
    };
    for (const Char* c = target; *c; ++c)
        if (!put(*c)) return false;
    if (!put('.') || !put_number(pid)) return false;
    if (tried > 0 && (!put('-') || !put_number(static_cast<unsigned long>(tried)))) return false;
    for (const char* c = ".tmp"; *c; ++c)
        if (!put(static_cast<Char>(*c))) return false;
    name[at] = 0;
    return true;
}
