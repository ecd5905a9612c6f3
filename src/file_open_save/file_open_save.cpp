#include "file_open_save.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "door_wide.h"
#include "file_texts.h"
#include "weapons_dat.h"

namespace {

constexpr DWORD kFileBufferSize = 260;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
// The save's box before the kept file's name, its NUL counted.
constexpr std::size_t kSaveBoxTextSize = sizeof TEXT_SAVE_FAILED "\n" TEXT_NEW_CONTENTS_IN;

int Fail(HWND window, const char* text) {
    MessageBoxA(window, text, TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
    return kFileFailed;
}

// Only the image's bytes are read, whatever the file's length: the rest is
// never decoded. A file that shrinks as it is read loads only if what was
// read is still a whole image.
int OpenFile(HWND window, const wchar_t* path) {
    unsigned char memblock[kImageSize];
    DWORD got = 0;
    bool more = false;
    FileIdentity identity;
    if (ReadBounded(path, memblock, kImageSize, got, more, identity) != DoorRead::kDone)
        return Fail(window, TEXT_LOAD_FAILED);
    if (!IsValidWeaponsImage(memblock, got)) return Fail(window, TEXT_INVALID_FILE);
    DecodeWeapons(memblock, the_table);
    return kFileDone;
}

// The name in the ANSI code page, for a box: only the code page's own
// characters, so that a name outside it reads as "?" rather than as another
// file's; where the code page is UTF-8 (which refuses those flags), all of
// them, as every name is then. Null when it can't be converted.
char* AnsiName(const wchar_t* name) {
    const int most = static_cast<int>(4 * std::wcslen(name) + 1);
    char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(most)));
    if (bytes && !WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, bytes, most, "?", nullptr) &&
        !WideCharToMultiByte(CP_ACP, 0, name, -1, bytes, most, nullptr, nullptr)) {
        std::free(bytes);
        bytes = nullptr;
    }
    return bytes;
}

// The box of a save that left the new contents in the written file, its
// name on a second line. Joined by hand: the C library's formatting would be
// most of the exe.
int FailKeepingWritten(HWND window, wchar_t* written) {
    char* name = AnsiName(ShownPath(written));
    char* text = name ? static_cast<char*>(std::malloc(kSaveBoxTextSize + std::strlen(name))) : nullptr;
    if (!text) {
        std::free(name);
        return Fail(window, TEXT_SAVE_FAILED);
    }
    std::strcpy(text, TEXT_SAVE_FAILED "\n" TEXT_NEW_CONTENTS_IN);
    std::strcat(text, name);
    std::free(name);
    Fail(window, text);
    std::free(text);
    return kFileFailed;
}

// The image goes through the door: to a new file beside the target (through
// a link, the file it leads to), flushed to the disk, which takes the
// target's place only once it is whole. Any failure before then leaves the
// target as it was; should the target's place be lost, the new file is kept
// and named.
int SaveFile(HWND window, const wchar_t* path) {
    unsigned char memblock[kImageSize];
    EncodeWeapons(the_table, memblock);
    wchar_t kept[kLongPathSize];
    switch (WriteWhole(path, memblock, kImageSize, kept)) {
    case DoorWrite::kDone: return kFileDone;
    case DoorWrite::kWrittenKept: return FailKeepingWritten(window, kept);
    default: return Fail(window, TEXT_SAVE_FAILED);
    }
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
