// The lock's name beside its target: TARGET.lock, the target's base name
// cut between two characters where it wouldn't fit in a folder's entry,
// never the target's own name, and never a character past the buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temporary_name.h"

namespace {

template <typename Char>
struct NameCase {
    std::basic_string<Char> target;
    std::size_t base_most;
    std::basic_string<Char> lock;
};

// Each case at buffers of the name's length with its NUL, and one and two
// characters less: only the first takes it, and none writes past its end.
template <typename Char>
void CheckLockNames(const std::vector<NameCase<Char>>& cases) {
    constexpr Char kGuard = 0x5A;
    constexpr std::size_t kGuards = 4;
    for (const NameCase<Char>& c : cases) {
        SCOPED_TRACE(std::string(c.target.begin(), c.target.end()) + " in " + std::to_string(c.base_most));
        for (const std::size_t size : {c.lock.size() + 1, c.lock.size(), c.lock.size() - 1}) {
            SCOPED_TRACE("a buffer of " + std::to_string(size));
            std::vector<Char> buffer(size + kGuards, kGuard);
            const bool fits = LockName(c.target.c_str(), c.base_most, buffer.data(), size);
            EXPECT_EQ(size > c.lock.size(), fits);
            if (fits) EXPECT_TRUE(c.lock == buffer.data());
            EXPECT_EQ(Char{0}, buffer[size - 1]) << "not ended within the buffer";
            for (std::size_t at = size; at < buffer.size(); ++at)
                EXPECT_EQ(kGuard, buffer[at]) << "written past the end";
        }
    }
}

TEST(LockName, BesideTheTargetAndWithinTheLongestName) {
    const std::string folder(300, 'd');
    CheckLockNames<char>({
        {"Weapons.dat", 255, "Weapons.dat.lock"},
        {"/games/vantrell/Weapons.dat", 255, "/games/vantrell/Weapons.dat.lock"},
        // Only the base name counts, and only '/' ends a folder's name.
        {"/" + folder + "/W.dat", 255, "/" + folder + "/W.dat.lock"},
        {"a\\bcdefghij", 12, "a\\bcdef.lock"},
        // Just fitting, and one over.
        {"dir/abcdefg", 12, "dir/abcdefg.lock"},
        {"dir/abcdefgh", 12, "dir/abcdefg.lock"},
        {"dir/" + std::string(255, 'x'), 255, "dir/" + std::string(250, 'x') + ".lock"},
        // Not the target itself, which cut to fit would be.
        {"dir/abcdefg.lock", 12, "dir/abcdef.lock"},
        // Not inside a character: "é" is two bytes in UTF-8.
        {"dir/abcdef\xC3\xA9xyz", 12, "dir/abcdef.lock"},
        {"dir/abcde\xC3\xA9xyz", 12, "dir/abcde\xC3\xA9.lock"},
        {"dir/abcde\xE6\xAD\xA6\xE5\x99\xA8", 12, "dir/abcde.lock"},
    });
}

TEST(LockName, WideNamesAsWindowsGivesThem) {
    CheckLockNames<wchar_t>({
        {L"\\\\?\\C:\\games\\Weapons.dat", 255, L"\\\\?\\C:\\games\\Weapons.dat.lock"},
        {L"C:\\games\\abcdefghij", 12, L"C:\\games\\abcdefg.lock"},
        {L"C:\\games/abcdefghij", 12, L"C:\\games/abcdefg.lock"},
        {L"C:\\abcdefg.lock", 12, L"C:\\abcdef.lock"},
        // Not between the halves of a UTF-16 surrogate pair.
        {std::wstring(L"C:\\abcdef") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"xyz", 12, L"C:\\abcdef.lock"},
        {std::wstring(L"C:\\abcde") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"xyz", 12,
         std::wstring(L"C:\\abcde") + wchar_t(0xD83D) + wchar_t(0xDE00) + L".lock"},
    });
}

}  // namespace
