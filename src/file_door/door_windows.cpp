// The door's Windows half: UTF-8 names through the editor's wide calls.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "door.h"
#include "door_inputs.h"
#include "door_wide.h"
#include "temporary_name.h"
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

// Why a write was refused or failed, in the POSIX half's words; `kept` the
// name WriteWhole filled.
std::string WriteFailure(DoorWrite outcome, wchar_t* kept) {
    switch (outcome) {
    case DoorWrite::kLinkInALoop: return "a symbolic link in a loop";
    case DoorWrite::kLinkToNowhere: return "a symbolic link that leads nowhere";
    case DoorWrite::kFolder: return "Is a directory";
    case DoorWrite::kReadOnly: return "the file is read-only";
    case DoorWrite::kFailed: return Reason(GetLastError());
    case DoorWrite::kWrittenKept:
        return Reason(GetLastError()) + "; the new contents are in " + Utf8Text(ShownPath(kept));
    case DoorWrite::kDone: break;
    }
    return "";
}

// Where the last part of `path` starts.
const wchar_t* LastPart(const wchar_t* path) {
    const wchar_t* part = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/') part = c + 1;
    return part;
}

// Whether the folder `path` is in is there to make a new file in.
bool FolderTakesFiles(const wchar_t* path) {
    const std::wstring folder(path, static_cast<std::size_t>(LastPart(path) - path));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
}

bool Taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// The highest N of the NAME.~N~ beside `target`, or 0 when there are none
// (or the folder can't be listed: the exclusive create still keeps every
// earlier one). Names compare in any case, as the file system does.
unsigned long HighestBackup(const wchar_t* target) {
    const std::wstring pattern = std::wstring(target) + L".~*~";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    const wchar_t* base = LastPart(target);
    const int length = static_cast<int>(std::wcslen(base));
    unsigned long highest = 0;
    do {
        if (static_cast<int>(std::wcslen(found.cFileName)) <= length ||
            CompareStringOrdinal(found.cFileName, length, base, length, TRUE) != CSTR_EQUAL)
            continue;
        const unsigned long number = BackupNumber(found.cFileName + length);
        if (number > highest) highest = number;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return highest;
}

// The old file at `target` kept as the next NAME.~N~ in `backup`
// (kLongPathSize characters), trying the number after while another
// appears: a hard link, else (FAT has none) a copy, which keeps its
// attributes and times. False with GetLastError() set.
bool KeepOldFile(const wchar_t* target, wchar_t* backup) {
    unsigned long number = HighestBackup(target);
    for (int tried = 0; tried < kBackupNames; ++tried) {
        if (!BackupName(target, ++number, backup, kLongPathSize)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        if (CreateHardLinkW(backup, target, nullptr)) return true;
        if (!Taken(GetLastError()) && CopyFileW(target, backup, TRUE)) return true;
        if (!Taken(GetLastError())) return false;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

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

namespace {
bool OldWrite(const std::string& path, std::string_view bytes, std::string& error, std::string&) {
    const std::string cannot = "cannot write " + path + ": ";
    const std::wstring wide = WideText(path);
    std::vector<wchar_t> kept = NameBuffer(), backup = NameBuffer();
    // Refused before anything is made; WriteWhole looks at the target again.
    DoorTarget target;
    const bool replaces =
        TargetRefusal(wide.c_str(), kept.data(), target) == DoorWrite::kDone && target.kind == DoorKind::kRegular;
    if (replaces && !SparesInputs(path, error)) return false;
    const bool backs_up = replaces && KeepsBackups();
    if (backs_up && !KeepOldFile(kept.data(), backup.data())) {
        error = cannot + "the backup " + Utf8Text(ShownPath(backup.data())) + " can't be made (" +
                Reason(GetLastError()) + ")";
        return false;
    }
    const DoorWrite outcome = WriteWhole(wide.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), kept.data());
    if (outcome == DoorWrite::kDone) return true;
    error = cannot + WriteFailure(outcome, kept.data());
    if (!backs_up) return false;
    // Where the old file lost its name, the backup holds its bytes.
    if (outcome == DoorWrite::kWrittenKept)
        error += "; the old contents are in " + Utf8Text(ShownPath(backup.data()));
    else
        DeleteFileW(backup.data());
    return false;
}

}  // namespace

bool WouldWrite(const std::string& path, std::string_view, bool& replaces, WriteDone&, std::string& error) {
    std::vector<wchar_t> final = NameBuffer();
    DoorTarget target;
    DoorWrite outcome = TargetRefusal(WideText(path).c_str(), final.data(), target);
    replaces = outcome == DoorWrite::kDone && target.kind == DoorKind::kRegular;
    if (replaces && !SparesInputs(path, error)) {
        replaces = false;
        return false;
    }
    if (outcome == DoorWrite::kDone && target.kind != DoorKind::kOther && !FolderTakesFiles(final.data()))
        outcome = DoorWrite::kFailed;
    if (outcome == DoorWrite::kDone) return true;
    error = "cannot write " + path + ": " + WriteFailure(outcome, final.data());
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

bool WriteToFile(const std::string& path, std::string_view bytes, WriteDone& done, std::string& error) {
    return OldWrite(path, bytes, error, done.note);
}
