#include "file_open_save.h"

#include <cstring>

#include "door_wide.h"
#include "file_texts.h"
#include "weapons_dat.h"

namespace {

// The longest name Windows has, with its NUL.
constexpr DWORD kFileBufferSize = 32768;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// The dialogs' name, program-wide for its size.
wchar_t file_name[kFileBufferSize];

int Fail(HWND window, const char* text) {
    MessageBoxA(window, text, TEXT_ERROR_CAPTION, MB_ICONWARNING | MB_OK);
    return kFileFailed;
}

// Why a write the policy didn't make failed, in the words Windows uses, or
// null where neither the policy nor the system's error says anything a
// person could act on. A
// replace another program's handle refuses may say "access denied", so the
// target is then asked whether it is in use.
const char* WhyNotSaved(PolicyOutcome outcome, const PolicyNames<wchar_t, kLongPathSize>& names) {
    if (outcome == PolicyOutcome::kReadOnly) return TEXT_SAVE_READ_ONLY;
    if (outcome != PolicyOutcome::kFailed) return nullptr;
    switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return TEXT_SAVE_IN_USE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return TEXT_SAVE_DISK_FULL;
    case ERROR_ACCESS_DENIED: {
        const DoorTarget facts = {names.kind, false, 0, {}, 0};
        if (!WindowsSystem::CouldReplace(nullptr, names.target, facts) && GetLastError() == ERROR_SHARING_VIOLATION)
            return TEXT_SAVE_IN_USE;
        return TEXT_SAVE_FOLDER_CLOSED;
    }
    default: return nullptr;
    }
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
    const PolicyOutcome outcome = WriteByPolicy<WindowsSystem>(path, request, names);
    if (outcome == PolicyOutcome::kWritten) return kFileDone;
    const char* why = WhyNotSaved(outcome, names);
    if (!why) return Fail(window, TEXT_SAVE_FAILED);
    char message[sizeof TEXT_SAVE_FAILED + sizeof TEXT_SAVE_IN_USE];  // the longest reason
    wsprintfA(message, TEXT_SAVE_FAILED_BECAUSE, TEXT_SAVE_FAILED, why);
    return Fail(window, message);
}

// A dialog that chose no file was cancelled, or failed, which
// CommDlgExtendedError tells.
int NoFile(HWND window, const char* failed) { return CommDlgExtendedError() ? Fail(window, failed) : kNoFileChosen; }

}  // namespace

int DoFileOpenSave(HWND window, int mode) {
    wchar_t* file = file_name;
    std::memcpy(file, TEXT_DEFAULT_FILE, sizeof TEXT_DEFAULT_FILE);
    OPENFILENAMEW request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    request.hwndOwner = window;
    request.lpstrFilter = TEXT_FILE_FILTER;
    request.lpstrFile = file;
    request.nMaxFile = kFileBufferSize;
    request.lpstrDefExt = TEXT_DEFAULT_EXT;
    if (mode == kModeOpen) {
        request.Flags = kOpenFlags;
        return GetOpenFileNameW(&request) ? OpenFile(window, file) : NoFile(window, TEXT_LOAD_FAILED);
    }
    request.Flags = kSaveFlags;
    return GetSaveFileNameW(&request) ? SaveFile(window, file) : NoFile(window, TEXT_SAVE_FAILED);
}
