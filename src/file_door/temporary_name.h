// The names a write makes beside its target, on both systems: its new
// file's and a backup's before it is numbered, TARGET.PID.tmp, then
// TARGET.PID-1.tmp and on while a name is taken (TARGET cut where the name
// would be longer than the folder takes); the old file's backups,
// TARGET.~1~, TARGET.~2~ and on, numbered as GNU's numbered backups are, so
// the tools that know those know these; and the lock of a run updating it,
// TARGET.lock.
#pragma once

#include <cstddef>

// The longest last part of a name NTFS, FAT and Wine take, in characters,
// and what a POSIX folder that doesn't say takes, in bytes.
constexpr std::size_t kLongestPart = 255;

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

// Where the last part of `path` starts: after its last slash (or, on
// Windows, backslash).
template <typename Char>
const Char* LastPart(const Char* path) {
    const Char* part = path;
    for (const Char* c = path; *c; ++c)
        if (*c == '/' || (sizeof(Char) > 1 && *c == '\\')) part = c + 1;
    return part;
}

template <typename Char>
std::size_t LengthOf(const Char* text) {
    std::size_t length = 0;
    while (text[length]) ++length;
    return length;
}

// The digits of `number`, counted.
inline std::size_t DigitsOf(unsigned long number) {
    std::size_t digits = 1;
    while ((number /= 10) != 0) ++digits;
    return digits;
}

// How many characters of a last part `base` of `length` a name keeps before
// a suffix of `suffix` characters, so that the whole is at most `most_part`:
// all of it where that fits, else as many as fit, cut between two
// characters (of UTF-8 or UTF-16).
template <typename Char>
std::size_t KeptOfPart(const Char* base, std::size_t length, std::size_t suffix, std::size_t most_part) {
    if (length + suffix <= most_part) return length;
    std::size_t kept = most_part > suffix ? most_part - suffix : 0;
    while (kept > 0 && door_names::Continues(base[kept])) --kept;
    return kept;
}

// The name of try `tried` (0 first) of a new file beside `target` into
// `name` of `size` characters, ending in .tmp, or for the old file kept
// `aside` for a backup in .old: its last part cut where needed so that it is
// at most `most_part` characters, as a target's name may be. False when it
// doesn't fit `size`.
template <typename Char>
bool TemporaryName(const Char* target, unsigned long pid, int tried, std::size_t most_part, Char* name,
                   std::size_t size, bool aside = false) {
    const Char* base = LastPart(target);
    const std::size_t length = LengthOf(base);
    std::size_t suffix = 1 + DigitsOf(pid) + 4;
    if (tried > 0) suffix += 1 + DigitsOf(static_cast<unsigned long>(tried));
    const std::size_t kept = KeptOfPart(base, length, suffix, most_part);
    door_names::Put<Char> put{name, size};
    for (const Char* c = target; c < base + kept; ++c)
        if (!put.One(*c)) return false;
    if (!put.One('.') || !put.Number(pid)) return false;
    if (tried > 0 && (!put.One('-') || !put.Number(static_cast<unsigned long>(tried)))) return false;
    return put.Text(aside ? ".old" : ".tmp");
}

// The process id in `entry`, a name in the target's folder, when it is one
// TemporaryName makes for a target whose last part is `base` (at most
// `most_part` characters in a name), and whether it is an old file kept
// aside; 0 for any other name.
template <typename Char>
unsigned long LeftoverPid(const Char* entry, const Char* base, std::size_t most_part, bool* aside = nullptr) {
    const std::size_t entry_length = LengthOf(entry), base_length = LengthOf(base);
    // ".tmp" ends it; before that ".PID" or ".PID-TRY".
    if (entry_length < 7) return 0;
    const Char* end = entry + entry_length - 4;
    const bool old = end[1] == 'o' && end[2] == 'l' && end[3] == 'd';
    if (end[0] != '.' || !(old || (end[1] == 't' && end[2] == 'm' && end[3] == 'p'))) return 0;
    if (aside) *aside = old;
    const Char* c = end;
    while (c > entry && c[-1] >= '0' && c[-1] <= '9') --c;
    if (c < end && c > entry && c[-1] == '-') {
        end = c - 1;
        c = end;
        while (c > entry && c[-1] >= '0' && c[-1] <= '9') --c;
    }
    if (c == end || c == entry || c[-1] != '.' || end - c > kBackupDigits + 1) return 0;
    const std::size_t kept = static_cast<std::size_t>(c - 1 - entry);
    // The whole base, or a base cut because the name was full (up to three
    // short of it, where a character would have been split).
    if (kept > base_length || (kept < base_length && entry_length + 3 < most_part)) return 0;
    for (std::size_t i = 0; i < kept; ++i)
        if (entry[i] != base[i]) return 0;
    unsigned long pid = 0;
    for (; c < end; ++c) pid = pid * 10 + static_cast<unsigned long>(*c - '0');
    return pid;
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

// TARGET.lock into `name` of `size` characters; false when it doesn't fit.
// Where the target's base name with ".lock" would pass `base_most`
// characters (NAME_MAX), the base name is cut short, between two characters,
// and never to the target's own name: targets alike in their first
// characters then share one lock, and only wait for each other.
template <typename Char>
bool LockName(const Char* target, std::size_t base_most, Char* name, std::size_t size) {
    static const char kLock[] = ".lock";
    const std::size_t lock_length = sizeof kLock - 1;
    const Char* base = LastPart(target);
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
