#include "file_open_save.h"

#include <cstdlib>
#include <cwchar>

#include "door_wide.h"
#include "file_texts.h"
#include "weapons_dat.h"

namespace {

constexpr DWORD kFileBufferSize = 260;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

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
    DecodeWeapons(memblock);
    return kFileDone;
}

// The box of a save that left the new contents in the written file, its
// name on a second line. Wide, so that the name shows whole on every code
// page, UTF-8 among them.
int FailKeepingWritten(HWND window, wchar_t* written) {
    const wchar_t* name = ShownPath(written);
    constexpr wchar_t kText[] = L"" TEXT_SAVE_FAILED L"\n" TEXT_NEW_CONTENTS_IN;
    constexpr std::size_t kTextLength = sizeof kText / sizeof kText[0] - 1;
    const std::size_t length = std::wcslen(name);
    wchar_t* text = static_cast<wchar_t*>(std::malloc((kTextLength + length + 1) * sizeof(wchar_t)));
    if (!text) return Fail(window, TEXT_SAVE_FAILED);
    std::wmemcpy(text, kText, kTextLength);
    std::wmemcpy(text + kTextLength, name, length + 1);
    MessageBoxW(window, text, L"" TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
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
    EncodeWeapons(memblock);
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
