#include "file_open_save.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "file_texts.h"
#include "weapons_dat.h"

namespace {

constexpr DWORD kFileBufferSize = 260;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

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
    return kFileFailed;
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
    return kFileDone;
}

// Writes the whole image to a file of its own. The explicit flush: some C
// runtimes' fclose reports success even when its final flush fails (a full
// disk), and 1330 bytes always wait in the buffer until then.
bool WriteImage(const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::array<unsigned char, kImageSize> memblock;
    EncodeWeapons(memblock.data());
    bool written = std::fwrite(memblock.data(), 1, memblock.size(), file) == memblock.size() &&
                   std::fflush(file) == 0 && !std::ferror(file);
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// Puts the written file in the target's place in one step. ReplaceFileA
// keeps an existing target's attributes and permissions; should it fail
// after the target has already gone, the new file takes its place. A target
// that can't be renamed (another program holds it open) fails before the
// replace, which under Wine would leave a file of its own behind.
bool ReplaceTarget(const char* target, const char* written) {
    HANDLE existing = CreateFileA(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (existing == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND && MoveFileExA(written, target, kMoveFlags);
    CloseHandle(existing);
    if (ReplaceFileA(target, written, nullptr, 0, nullptr, nullptr)) return true;
    return GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT && MoveFileExA(written, target, kMoveFlags);
}

// The file a symbolic link points to, so that the file, not the link, is
// replaced (Wine's ReplaceFileA would put the new file in the link's place
// and lose the one behind it); `path` itself when it names no file yet.
// Each copy fits: the dialog's name is shorter than its buffer, and the
// call's is taken only when it is too.
void FinalPathOf(const char* path, char (&final_path)[kFileBufferSize]) {
    std::strcpy(final_path, path);
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char found[kFileBufferSize];
    const DWORD length =
        GetFinalPathNameByHandleA(file, found, kFileBufferSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= kFileBufferSize) return;
    // Without the "\\?\" that the call puts first: "\\?\UNC\server\x" is "\\server\x".
    const char* start = found;
    if (std::strncmp(found, "\\\\?\\UNC\\", 8) == 0) {
        found[6] = '\\';
        start = found + 6;
    } else if (std::strncmp(found, "\\\\?\\", 4) == 0) {
        start = found + 4;
    }
    std::strcpy(final_path, start);
}

// The folder part of path, its last separator included; "." for a bare name.
void FolderOf(const char* path, char (&folder)[kFileBufferSize]) {
    std::size_t end = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i)
        if (path[i] == '\\' || path[i] == '/') end = i + 1;
    if (end == 0) {
        std::memcpy(folder, ".", 2);
        return;
    }
    std::memcpy(folder, path, end);
    folder[end] = '\0';
}

// The image goes to a new file beside the target (through a link, the file
// it points to), which is replaced only once that file is whole: any failure
// leaves the target as it was, and the new file is removed.
int SaveFile(HWND window, const char* path) {
    char target[kFileBufferSize];
    char folder[kFileBufferSize];
    char written[kFileBufferSize];
    FinalPathOf(path, target);
    FolderOf(target, folder);
    if (!GetTempFileNameA(folder, TEXT_TEMP_PREFIX, 0, written)) return Fail(window, TEXT_SAVE_FAILED);
    if (WriteImage(written) && ReplaceTarget(target, written)) return kFileDone;
    DeleteFileA(written);
    return Fail(window, TEXT_SAVE_FAILED);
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
        return GetOpenFileNameA(&request) ? OpenFile(window, file) : kNoFileChosen;
    }
    request.Flags = kSaveFlags;
    return GetSaveFileNameA(&request) ? SaveFile(window, file) : kNoFileChosen;
}
