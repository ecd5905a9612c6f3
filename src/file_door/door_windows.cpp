// The door's Windows half: UTF-8 names through the editor's wide calls.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "door.h"
#include "door_inputs.h"
#include "door_wide.h"
#include "wide_text.h"

namespace {

// The system's words for error `code`.
std::string ErrorText(DWORD code) {
    wchar_t text[256] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text / sizeof text[0], nullptr);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.')) --length;
    if (length > 0) return Utf8Text(std::wstring(text, length));
    return "system error " + std::to_string(code);
}

// A failure as the C library words it, as the POSIX build says it, where
// the C library has words for it; the system's words otherwise.
std::string Reason(DWORD code) {
    const struct {
        DWORD code;
        int error;
    } kAsTheCLibrary[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT},
        {ERROR_ACCESS_DENIED, EACCES},  {ERROR_SHARING_VIOLATION, EACCES},
        {ERROR_LOCK_VIOLATION, EACCES}, {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_DISK_FULL, ENOSPC},      {ERROR_FILE_EXISTS, EEXIST},
        {ERROR_ALREADY_EXISTS, EEXIST}, {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
        {ERROR_INVALID_NAME, ENOENT},
    };
    for (const auto& known : kAsTheCLibrary)
        if (known.code == code) return std::strerror(known.error);
    return ErrorText(code);
}

// The door's buffers are as long as the longest name; a run has few.
std::vector<wchar_t> NameBuffer() { return std::vector<wchar_t>(kLongPathSize, L'\0'); }

}  // namespace

std::string SystemReason() { return std::strerror(errno); }

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    return IdentityOf(WideText(path).c_str(), identity);
}

bool ReadFromFile(const std::string& path, std::size_t most, std::size_t stream_most, std::string& bytes, bool& more,
                  bool& stream, std::string& error) {
    const std::string cannot = "cannot read " + path + ": ";
    bytes.assign(most > stream_most ? most : stream_most, '\0');
    DWORD got = 0;
    FileIdentity identity;
    const DoorRead read = ReadBounded(WideText(path).c_str(), bytes.data(), static_cast<DWORD>(most), got, more,
                                      identity, static_cast<DWORD>(stream_most));
    bytes.resize(got);
    stream = read == DoorRead::kPipeDone;
    switch (read) {
    case DoorRead::kDone: RememberInput(identity, path); return true;
    case DoorRead::kPipeDone: return true;
    case DoorRead::kFolder: error = cannot + "Is a directory"; break;
    case DoorRead::kNotAFile: error = cannot + "a device, not a file (send it to standard input as - instead)"; break;
    case DoorRead::kFailed: error = cannot + Reason(GetLastError()); break;
    }
    return false;
}

bool WriteToFile(const std::string& path, std::string_view bytes, std::string& error, std::string&) {
    const std::string cannot = "cannot write " + path + ": ";
    const std::wstring wide = WideText(path);
    std::vector<wchar_t> kept = NameBuffer();
    // Refused before anything is made; WriteWhole looks at the target again.
    wchar_t* final = kept.data();
    DoorTarget target;
    if (ResolveTarget(wide.c_str(), final, target) && target.kind == DoorKind::kRegular && !target.read_only &&
        !SparesInputs(path, error))
        return false;
    switch (WriteWhole(wide.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), kept.data())) {
    case DoorWrite::kDone: return true;
    case DoorWrite::kLinkInALoop: error = cannot + "a symbolic link in a loop"; break;
    case DoorWrite::kLinkToNowhere: error = cannot + "a symbolic link that leads nowhere"; break;
    case DoorWrite::kFolder: error = cannot + "Is a directory"; break;
    case DoorWrite::kReadOnly: error = cannot + "the file is read-only"; break;
    case DoorWrite::kFailed: error = cannot + Reason(GetLastError()); break;
    case DoorWrite::kWrittenKept:
        error = cannot + Reason(GetLastError()) + "; the new contents are in " + Utf8Text(ShownPath(kept.data()));
        break;
    }
    return false;
}

// Names of files yet to be made are compared whole, letter case aside, as
// the file system does.
bool NameOneFile(const std::string& a, const std::string& b) {
    FileIdentity ia, ib;
    const bool a_there = IdentityOfPath(a, ia), b_there = IdentityOfPath(b, ib);
    if (a_there || b_there) return a_there && b_there && ia == ib;
    std::vector<wchar_t> full_a = NameBuffer(), full_b = NameBuffer();
    DoorTarget target;
    ResolveTarget(WideText(a).c_str(), full_a.data(), target);
    ResolveTarget(WideText(b).c_str(), full_b.data(), target);
    return CompareStringOrdinal(full_a.data(), -1, full_b.data(), -1, TRUE) == CSTR_EQUAL;
}
