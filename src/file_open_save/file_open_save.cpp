#include "file_open_save.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include "file_replace.h"
#include "file_texts.h"
#include "weapons_dat.h"

namespace {

constexpr DWORD kFileBufferSize = 260;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The save's box: its text, a line break and the kept file's name in the
// ANSI code page, at most two bytes a character.
constexpr std::size_t kSaveBoxSize = sizeof TEXT_SAVE_FAILED + sizeof TEXT_NEW_CONTENTS_IN + 2 * kFileBufferSize;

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
bool ReadWholeFile(const wchar_t* path, Memblock& memblock) {
    std::FILE* file = _wfopen(path, L"rb");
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

int OpenFile(HWND window, const wchar_t* path) {
    Memblock memblock;
    if (!ReadWholeFile(path, memblock)) return Fail(window, TEXT_LOAD_FAILED);
    if (!IsValidWeaponsImage(memblock.bytes.get(), memblock.size)) return Fail(window, TEXT_INVALID_FILE);
    DecodeWeapons(memblock.bytes.get());
    return kFileDone;
}

// Writes the whole image to a file of its own. The explicit flush: some C
// runtimes' fclose reports success even when its final flush fails (a full
// disk), and 1330 bytes always wait in the buffer until then.
bool WriteImage(const wchar_t* path) {
    std::FILE* file = _wfopen(path, L"wb");
    if (!file) return false;
    std::array<unsigned char, kImageSize> memblock;
    EncodeWeapons(memblock.data());
    bool written = std::fwrite(memblock.data(), 1, memblock.size(), file) == memblock.size() &&
                   std::fflush(file) == 0 && !std::ferror(file);
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// The file a symbolic link points to, so that the file, not the link, is
// replaced (Wine's ReplaceFileW would put the new file in the link's place
// and lose the one behind it); `path` itself when it names no file yet.
// Each copy fits: the dialog's name is shorter than its buffer, and the
// call's is taken only when it is too.
void FinalPathOf(const wchar_t* path, wchar_t (&final_path)[kFileBufferSize]) {
    std::wcscpy(final_path, path);
    HANDLE file = CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    wchar_t found[kFileBufferSize];
    const DWORD length =
        GetFinalPathNameByHandleW(file, found, kFileBufferSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= kFileBufferSize) return;
    // Without the "\\?\" that the call puts first: "\\?\UNC\server\x" is "\\server\x".
    const wchar_t* start = found;
    if (std::wcsncmp(found, L"\\\\?\\UNC\\", 8) == 0) {
        found[6] = L'\\';
        start = found + 6;
    } else if (std::wcsncmp(found, L"\\\\?\\", 4) == 0) {
        start = found + 4;
    }
    std::wcscpy(final_path, start);
}

// The folder part of path, its last separator included; "." for a bare name.
void FolderOf(const wchar_t* path, wchar_t (&folder)[kFileBufferSize]) {
    std::size_t end = 0;
    for (std::size_t i = 0; path[i] != L'\0'; ++i)
        if (path[i] == L'\\' || path[i] == L'/') end = i + 1;
    if (end == 0) {
        std::wmemcpy(folder, L".", 2);
        return;
    }
    std::wmemcpy(folder, path, end);
    folder[end] = L'\0';
}

// The box of a save that left the new contents in the written file: its
// name on a second line, in the code page's own characters only, so that a
// name outside it reads as "?" rather than as another file's.
int FailKeepingWritten(HWND window, const wchar_t* written) {
    char name[2 * kFileBufferSize];
    if (!WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, written, -1, name, sizeof name, "?", nullptr))
        return Fail(window, TEXT_SAVE_FAILED);
    // Joined by hand: the C library's formatting would be most of the exe.
    char text[kSaveBoxSize];
    std::strcpy(text, TEXT_SAVE_FAILED);
    std::strcat(text, "\n");
    std::strcat(text, TEXT_NEW_CONTENTS_IN);
    std::strcat(text, name);
    return Fail(window, text);
}

// The image goes to a new file beside the target (through a link, the file
// it points to), which takes the target's place only once it is whole. Any
// failure before then leaves the target as it was and removes the new file;
// should the target's place be lost, the new file is kept and named.
int SaveFile(HWND window, const wchar_t* path) {
    wchar_t target[kFileBufferSize];
    wchar_t folder[kFileBufferSize];
    wchar_t written[kFileBufferSize];
    FinalPathOf(path, target);
    FolderOf(target, folder);
    if (!GetTempFileNameW(folder, TEXT_TEMP_PREFIX, 0, written)) return Fail(window, TEXT_SAVE_FAILED);
    if (!WriteImage(written)) {
        DeleteFileW(written);
        return Fail(window, TEXT_SAVE_FAILED);
    }
    switch (ReplaceWithWritten(target, written)) {
    case ReplaceOutcome::kReplaced: return kFileDone;
    case ReplaceOutcome::kTargetUntouched: return Fail(window, TEXT_SAVE_FAILED);
    case ReplaceOutcome::kWrittenKept: return FailKeepingWritten(window, written);
    }
    return Fail(window, TEXT_SAVE_FAILED);
}

}  // namespace

int DoFileOpenSave(HWND window, int mode) {
    wchar_t file[kFileBufferSize] = TEXT_DEFAULT_FILE;
    OPENFILENAMEW request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    request.hwndOwner = window;
    request.lpstrFilter = TEXT_FILE_FILTER;
    request.lpstrFile = file;
    request.nMaxFile = kFileBufferSize;
    request.lpstrDefExt = TEXT_DEFAULT_EXT;
    if (mode == kModeOpen) {
        request.Flags = kOpenFlags;
        return GetOpenFileNameW(&request) ? OpenFile(window, file) : kNoFileChosen;
    }
    request.Flags = kSaveFlags;
    return GetSaveFileNameW(&request) ? SaveFile(window, file) : kNoFileChosen;
}
