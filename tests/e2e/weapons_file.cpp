/*
 * Computes on its own what the grid should show for an image and what an untouched save should
 * write, reads and writes images as files, and describes how two images differ. CellTextFor and
 * Normalized rely only on the dat and grid layout constants, so a shared mistake with the editor's
 * own decoding can't hide a fault.
 */
#include "weapons_file.h"

#include <windows.h>

#include <cstring>

#include "harness.h"

namespace {

// Little-endian: the byte at `at` is the low one.
unsigned Get16(const Image& image, int at) { return image[at] | image[at + 1] << 8; }

}  // namespace

std::string CellTextFor(const Image& image, int id) {
    // Byte cells come after the row cells. For example, index kBytes + 2 is row 1's byte 2.
    if (id >= grid::kFirstByteCell) {
        int index = id - grid::kFirstByteCell;
        return std::to_string(image[dat::ByteAt(index / dat::kBytes, index % dat::kBytes)]);
    }
    int row = (id - grid::kFirstRowCell) / grid::kColumns;
    int column = (id - grid::kFirstRowCell) % grid::kColumns;
    // Only the ID's low byte counts, read as signed, so C8 00 00 00 shows as -56.
    if (column == 0) return std::to_string(static_cast<signed char>(image[dat::IdAt(row)]));
    if (column == grid::kNameColumn) {
        const char* name = reinterpret_cast<const char*>(&image[dat::NameAt(row)]);
        // strnlen stops at kNameSize, so a name filling all 16 bytes with no NUL shows whole.
        return std::string(name, strnlen(name, dat::kNameSize));
    }
    return std::to_string(Get16(image, dat::StatAt(row, column - grid::kFirstStatColumn)));
}

Image Normalized(const Image& image) {
    // Only the first kImageSize bytes are kept, so anything past them is dropped.
    Image out(image.begin(), image.begin() + dat::kImageSize);
    out[1] = out[3] = 0;
    for (int row = 0; row < dat::kWeapons; ++row) {
        // Sign-extends the low byte: 0x80 gives 80 FF FF FF and 0x7F gives 7F 00 00 00.
        unsigned char sign = out[dat::IdAt(row)] & 0x80 ? 0xFF : 0;
        for (int b = 1; b < 4; ++b) out[dat::IdAt(row) + b] = sign;
    }
    return out;
}

void WriteImage(const std::wstring& path, const Image& image) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    Require(file != INVALID_HANDLE_VALUE, Format("cannot create %s", Narrow(path).c_str()));
    DWORD written = 0;
    BOOL ok = WriteFile(file, image.data(), (DWORD)image.size(), &written, nullptr);
    // The handle is closed before the check, so a failed write doesn't leave the file open.
    CloseHandle(file);
    Require(ok && written == image.size(), Format("cannot write %s", Narrow(path).c_str()));
}

Image ReadImage(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    Require(file != INVALID_HANDLE_VALUE, Format("cannot open %s", Narrow(path).c_str()));
    Image image(GetFileSize(file, nullptr));
    DWORD got = 0;
    BOOL ok = ReadFile(file, image.data(), (DWORD)image.size(), &got, nullptr);
    CloseHandle(file);
    Require(ok && got == image.size(), Format("cannot read %s", Narrow(path).c_str()));
    return image;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string DescribeDifference(const Image& actual, const Image& expected) {
    if (actual == expected) return "";
    std::string out = Format("%d bytes, expected %d", int(actual.size()), int(expected.size()));
    int shown = 0;
    // At most 8 differing offsets are listed. When the sizes differ but the common part matches,
    // only the sizes are reported.
    for (size_t i = 0; i < actual.size() && i < expected.size() && shown < 8; ++i) {
        if (actual[i] == expected[i]) continue;
        // Header offsets show record -1 with their offset in the header. Offset kHeaderSize +
        // kRecordSize + 3 shows as record 1 +3.
        out += Format("; offset %d (record %d +%d) is 0x%02X, expected 0x%02X", int(i),
                      i < dat::kHeaderSize ? -1 : int(i - dat::kHeaderSize) / dat::kRecordSize,
                      i < dat::kHeaderSize ? int(i) : int(i - dat::kHeaderSize) % dat::kRecordSize, actual[i],
                      expected[i]);
        ++shown;
    }
    return out;
}
