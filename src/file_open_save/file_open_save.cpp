#include "file_open_save.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "file_texts.h"
#include "weapons_dat.h"

namespace {

constexpr DWORD kFileBufferSize = 260;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// The loaded image is as long as the file, which must fit the signed 32-bit
// count an image allows. It comes from malloc so that a failed allocation is
// a null to report, not an exception runtime linked into the exe.
struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
struct Memblock {
    std::unique_ptr<unsigned char, FreeBytes> bytes;
    std::size_t size = 0;
};

int Fail(HWND window, const char* text) {
    MessageBoxA(window, text, TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
    return 0;
}

// Reads the whole file into memblock. Closes the file on every path.
bool ReadWholeFile(const char* path, Memblock& memblock) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool read = false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && size <= INT_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
        memblock.size = static_cast<std::size_t>(size);
        memblock.bytes.reset(static_cast<unsigned char*>(std::malloc(memblock.size ? memblock.size : 1)));
        read = memblock.bytes && std::fread(memblock.bytes.get(), 1, memblock.size, file) == memblock.size &&
               !std::ferror(file);
    }
    std::fclose(file);
    return read;
}

int OpenFile(HWND window, const char* path) {
    Memblock memblock;
    if (!ReadWholeFile(path, memblock)) return Fail(window, TEXT_LOAD_FAILED);
    if (!IsValidWeaponsImage(memblock.bytes.get(), memblock.size)) return Fail(window, TEXT_INVALID_FILE);
    DecodeWeapons(memblock.bytes.get());
    return 1;
}

// Opens (and so truncates) the target before building the image, and
// writes in place so the file keeps its permissions and links. A short
// write or a failed close (a full disk) is a failed save.
int SaveFile(HWND window, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return Fail(window, TEXT_SAVE_FAILED);
    std::array<unsigned char, kImageSize> memblock;
    EncodeWeapons(memblock.data());
    bool written = std::fwrite(memblock.data(), 1, memblock.size(), file) == memblock.size();
    bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : Fail(window, TEXT_SAVE_FAILED);
}

}  // namespace

int DoFileOpenSave(HWND window, int mode) {
    char file[kFileBufferSize] = TEXT_DEFAULT_FILE;
    OPENFILENAMEA request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    request.hwndOwner = window;
    request.lpstrFilter = TEXT_FILE_FILTER;
    request.lpstrFile = file;
    request.nMaxFile = kFileBufferSize;
    request.lpstrDefExt = TEXT_DEFAULT_EXT;
    if (mode == kModeOpen) {
        request.Flags = kOpenFlags;
        return GetOpenFileNameA(&request) ? OpenFile(window, file) : 1;
    }
    request.Flags = kSaveFlags;
    return GetSaveFileNameA(&request) ? SaveFile(window, file) : 1;
}
