// Which file a name leads to, whatever the name: two names are one file when
// their identities are equal (through links, another letter case, another
// drive letter for one volume).
#pragma once

#include <cstdint>

struct FileIdentity {
    std::uint64_t volume = 0;  // the device; on Windows the volume's serial number
    std::uint64_t index = 0;   // the inode; on Windows the file index

    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
