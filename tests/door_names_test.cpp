// The names a write makes beside its target: a new file's name fits
// wherever the target's does, whatever the process id's width, and the
// sweep reads back exactly the names the write makes.
#include <gtest/gtest.h>

#include <string>

#include "temporary_name.h"

namespace {

constexpr std::size_t kMostPart = 255;

template <typename Char>
std::basic_string<Char> Made(const std::basic_string<Char>& target, unsigned long pid, int tried) {
    Char name[1024];
    EXPECT_TRUE(TemporaryName(target.c_str(), pid, tried, kMostPart, name, sizeof name / sizeof name[0]));
    return name;
}

// Every last part of 1 to 255 characters, with process ids and tries of
// every width: the name fits, keeps the folder, keeps the whole last part
// where it can, and is read back as the same run's.
TEST(WriteNames, ATemporaryNameFitsWhereverItsTargetsDoes) {
    for (std::size_t length : {1, 200, 243, 244, 248, 250, 254, 255}) {
        const std::string base(length, 'w');
        const std::string target = "some/folder/" + base;
        for (unsigned long pid : {1ul, 4242ul, 4194304ul, 4294967295ul}) {
            for (int tried : {0, 1, 9}) {
                SCOPED_TRACE(std::to_string(length) + " " + std::to_string(pid) + " " + std::to_string(tried));
                const std::string name = Made(target, pid, tried);
                ASSERT_EQ(0u, name.rfind("some/folder/", 0));
                const std::string part = name.substr(12);
                EXPECT_LE(part.size(), kMostPart);
                const std::string suffix = part.substr(part.find('.'));
                if (length + suffix.size() <= kMostPart) EXPECT_EQ(base, part.substr(0, length));
                EXPECT_EQ(pid, LeftoverPid(part.c_str(), base.c_str(), kMostPart));
            }
        }
    }
}

// Names that aren't a write's new file for this target are never taken for
// one, so the sweep leaves them.
TEST(WriteNames, OnlyATargetsOwnTemporaryNamesAreLeftovers) {
    const struct {
        const char* entry;
        unsigned long pid;
    } cases[] = {
        {"Weapons.dat.4242.tmp", 4242},
        {"Weapons.dat.4242-3.tmp", 4242},
        {"Weapons.dat.~1~", 0},
        {"Weapons.dat", 0},
        {"Weapons.dat.tmp", 0},
        {"Weapons.dat..tmp", 0},
        {"Weapons.dat.42x.tmp", 0},
        {"Weapons.dat.4242-.tmp", 0},
        {"Weapons.dat.4242.TMP", 0},
        {"Weapons.dat.4242.tmp.bak", 0},
        {"Other.dat.4242.tmp", 0},
        {"Weapons.datx.4242.tmp", 0},
        {"Weapons.d.4242.tmp", 0},  // a cut last part only where the name was full
        {"Weapons.dat.12345678901.tmp", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pid, LeftoverPid(c.entry, "Weapons.dat", kMostPart)) << c.entry;
}

// A wide last part is never cut between the two halves of a UTF-16 pair.
TEST(WriteNames, AWideNameIsCutBetweenCharacters) {
    std::wstring base;
    for (int i = 0; i < 127; ++i) base += L"\xD83D\xDE00";  // 254 UTF-16 units
    const std::wstring name = Made(base, 4242, 0);
    const std::wstring part = name.substr(0, name.find(L".4242.tmp"));
    ASSERT_FALSE(part.empty());
    EXPECT_NE(0xD800, part.back() & 0xFC00);
    EXPECT_LE(name.size(), kMostPart);
    EXPECT_EQ(4242u, LeftoverPid(name.c_str(), base.c_str(), kMostPart));
}

// The builders at buffer sizes of the name's length plus one, the length
// and one less: only the first fits, and nothing is written past a buffer.
template <typename Char>
void BuildersStayInTheirBuffers() {
    const Char target[] = {'W', '.', 'd', 'a', 't', 0};
    const std::basic_string<Char> temporary = Made(std::basic_string<Char>(target), 42, 1);  // W.dat.42-1.tmp
    Char backup_text[32];
    ASSERT_TRUE(BackupName(target, 12, backup_text, 32));  // W.dat.~12~
    const std::basic_string<Char> backup = backup_text;
    for (std::size_t extra : {1, 0}) {
        for (std::size_t less : {0, 1}) {
            const std::size_t fit = temporary.size() + extra - less;
            Char buffer[64];
            for (Char& c : buffer) c = '#';
            const bool made = TemporaryName(target, 42, 1, kMostPart, buffer, fit);
            EXPECT_EQ(extra == 1 && less == 0, made) << fit;
            if (made) EXPECT_EQ(temporary, std::basic_string<Char>(buffer));
            for (std::size_t i = fit; i < 64; ++i) ASSERT_EQ(Char('#'), buffer[i]) << "written past " << fit;

            const std::size_t backup_fit = backup.size() + extra - less;
            for (Char& c : buffer) c = '#';
            EXPECT_EQ(extra == 1 && less == 0, BackupName(target, 12, buffer, backup_fit)) << backup_fit;
            for (std::size_t i = backup_fit; i < 64; ++i) ASSERT_EQ(Char('#'), buffer[i]) << "written past";
        }
    }
}

TEST(WriteNames, BuildersStayInTheirBuffers) {
    BuildersStayInTheirBuffers<char>();
    BuildersStayInTheirBuffers<wchar_t>();
}

}  // namespace
