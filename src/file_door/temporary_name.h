// The names a write makes beside its target, on both systems: its new
// file's, TARGET.PID.tmp, then TARGET.PID-1.tmp and on while a name is
// taken; the old file's backups, TARGET.~1~, TARGET.~2~ and on, numbered
// as GNU's numbered backups are, so the tools that know those know these;
// and the lock of a run updating it, TARGET.lock.
#pragma once

#include <cstddef>

// How many names a write tries before it gives up.
constexpr int kTemporaryNames = 10;

// How many backup numbers a write tries past the highest there, as others
// make backups of the same file at once.
constexpr int kBackupNames = 100;

// A number of digits past which a backup's isn't read: it stays within an
// unsigned long on both systems, its next one too.
constexpr int kBackupDigits = 9;

namespace door_names {

// Characters put one by one into a buffer of `size`, always ended by a NUL.
template <typename Char>
struct Put {
    Char* name;
    std::size_t size;
    std::size_t at = 0;

    bool One(Char c) {
        if (at + 1 >= size) return false;
        name[at++] = c;
        name[at] = 0;
        return true;
    }
    template <typename From>
    bool Text(const From* text) {
        for (const From* c = text; *c; ++c)
            if (!One(static_cast<Char>(*c))) return false;
        return true;
    }
    bool Number(unsigned long number) {
        Char digits[24];
        int count = 0;
        do digits[count++] = static_cast<Char>('0' + number % 10);
        while ((number /= 10) != 0);
        while (count > 0)
            if (!One(digits[--count])) return false;
        return true;
    }
};

}  // namespace door_names

// The name of try `tried` (0 first) into `name` of `size` characters; false
// when it doesn't fit.
template <typename Char>
bool TemporaryName(const Char* target, unsigned long pid, int tried, Char* name, std::size_t size) {
    door_names::Put<Char> put{name, size};
    if (!put.Text(target) || !put.One('.') || !put.Number(pid)) return false;
    if (tried > 0 && (!put.One('-') || !put.Number(static_cast<unsigned long>(tried)))) return false;
    return put.Text(".tmp");
}

// TARGET.~NUMBER~ into `name` of `size` characters; false when it doesn't
// fit.
template <typename Char>
bool BackupName(const Char* target, unsigned long number, Char* name, std::size_t size) {
    door_names::Put<Char> put{name, size};
    return put.Text(target) && put.Text(".~") && put.Number(number) && put.One('~');
}

// The number of a backup from what follows its target's name: 12 for
// ".~12~"; 0 for anything else, a number with a leading zero among them.
template <typename Char>
unsigned long BackupNumber(const Char* tail) {
    if (tail[0] != '.' || tail[1] != '~' || tail[2] < '1' || tail[2] > '9') return 0;
    unsigned long number = 0;
    int digits = 0;
    const Char* c = tail + 2;
    for (; *c >= '0' && *c <= '9'; ++c) {
        if (++digits > kBackupDigits) return 0;
        number = number * 10 + static_cast<unsigned long>(*c - '0');
    }
    return c[0] == '~' && c[1] == 0 ? number : 0;
}

namespace door_names {

// Where the base name of `name` starts: after its last '/', and for a wide
// (Windows) name its last '\' too.
template <typename Char>
const Char* BaseName(const Char* name) {
    const Char* base = name;
    for (const Char* c = name; *c; ++c)
        if (c[0] == '/' || (sizeof(Char) > 1 && c[0] == '\\')) base = c + 1;
    return base;
}

// Whether `c` continues a character begun before it: a UTF-8 trailing
// byte, or the second half of a UTF-16 surrogate pair.
template <typename Char>
bool Continues(Char c) {
    if constexpr (sizeof(Char) == 1)
        return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    else
        return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace door_names

// TARGET.lock into `name` of `size` characters; false when it doesn't fit.
// Where the target's base name with ".lock" would pass `base_most`
// characters (NAME_MAX), the base name is cut short, between two characters,
// and never to the target's own name: targets alike in their first
// characters then share one lock, and only wait for each other.
template <typename Char>
bool LockName(const Char* target, std::size_t base_most, Char* name, std::size_t size) {
    static const char kLock[] = ".lock";
    const std::size_t lock_length = sizeof kLock - 1;
    const Char* base = door_names::BaseName(target);
    std::size_t length = 0;
    while (base[length]) ++length;
    std::size_t keep = length;
    if (length + lock_length > base_most) {
        keep = base_most > lock_length ? base_most - lock_length : 0;
        // "NAME.lock" of the longest length would be its own lock.
        bool own = length == base_most;
        for (std::size_t i = 0; own && i < lock_length; ++i) own = base[keep + i] == static_cast<Char>(kLock[i]);
        if (own && keep > 0) --keep;
        while (keep > 0 && door_names::Continues(base[keep])) --keep;
    }
    door_names::Put<Char> put{name, size};
    for (const Char* c = target; c < base + keep; ++c)
        if (!put.One(*c)) return false;
    return put.Text(kLock);
}
