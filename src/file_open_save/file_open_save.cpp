#include "file_open_save.h"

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
    DecodeWeapons(memblock, the_table);
    return kFileDone;
}

// The image goes through the door's one write policy: to a new file beside
// the target (through a link, the file it leads to), flushed to the disk,
// which takes the target's place in one move only once it is whole. Any
// failure leaves the target as it was.
int SaveFile(HWND window, const wchar_t* path) {
    unsigned char memblock[kImageSize];
    EncodeWeapons(the_table, memblock);
    PolicyNames<wchar_t, kLongPathSize> names;
    const PolicyRequest<wchar_t> request = {memblock, kImageSize, false, false, nullptr, nullptr, nullptr};
    if (WriteByPolicy<WindowsSystem>(path, request, names) != PolicyOutcome::kWritten)
        return Fail(window, TEXT_SAVE_FAILED);
    return kFileDone;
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
