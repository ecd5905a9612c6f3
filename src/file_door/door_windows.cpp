// The door's Windows half: UTF-8 names through the editor's wide calls and
// its write policy, each outcome in the POSIX half's words.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "door.h"
#include "door_inputs.h"
#include "windows_reason.h"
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

}  // namespace

const char kFolderWords[] = "it is a folder, not a file";

std::string WindowsReason(DWORD code) {
    // The common errors as Windows users know them; the system's words for
    // the rest. A name with one of < > : " | ? * is refused as invalid.
    const struct {
        DWORD code;
        const char* words;
    } kWindowsWords[] = {
        {ERROR_FILE_NOT_FOUND, "the file does not exist"},
        {ERROR_PATH_NOT_FOUND, "the folder it is in does not exist"},
        {ERROR_ACCESS_DENIED, "access is denied"},
        {ERROR_SHARING_VIOLATION, "another program is using the file: close it and try again"},
        {ERROR_LOCK_VIOLATION, "another program is using the file: close it and try again"},
        {ERROR_HANDLE_DISK_FULL, "the disk is full"},
        {ERROR_DISK_FULL, "the disk is full"},
        {ERROR_FILE_EXISTS, "the file already exists"},
        {ERROR_ALREADY_EXISTS, "the file already exists"},
        {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
        {ERROR_INVALID_NAME, "the name is not valid (the characters < > : \" | ? * are not allowed in a name)"},
        {ERROR_DIRECTORY, kFolderWords},
        {ERROR_WRITE_PROTECT, "the disk is write-protected"},
    };
    for (const auto& known : kWindowsWords)
        if (known.code == code) return known.words;
    return ErrorText(code);
}

namespace {

std::string Reason(DWORD code) { return WindowsReason(code); }

// A name the door made, as the user reads it.
std::string Shown(const wchar_t* name) {
    std::wstring copy = name;
    return Utf8Text(ShownPath(copy.data()));
}

// The folder `path` names a file in, as a name to open: "." for a bare
// name, else without the separator that ends it, but for a root's (C:\ or
// a lone \ before the name), which is part of its name.
std::wstring FolderOf(const std::wstring& path) {
    std::size_t length = static_cast<std::size_t>(LastPart(path.c_str()) - path.c_str());
    if (length == 0) return L".";
    if (length > 1 && path[length - 2] != L':' && path[length - 2] != L'\\' && path[length - 2] != L'/') --length;
    return path.substr(0, length);
}

using Names = PolicyNames<wchar_t, kLongPathSize>;

// What a write's callbacks need: the path as given and what they say.
struct Call {
    const std::string& path;
    std::string refused;
    WriteDone& done;
};

bool SparesThem(void* context, const wchar_t*) {
    Call& call = *static_cast<Call*>(context);
    return SparesInputs(call.path, call.refused);
}

void SayLeftover(void* context, const wchar_t* name, LeftoverFate fate, const wchar_t* backup) {
    static_cast<Call*>(context)->done.leftovers.push_back(
        LeftoverLine(Shown(name), fate, fate == LeftoverFate::kNumbered ? Shown(backup) : ""));
}

// The outcome of the policy in the POSIX half's words: true for a write
// done (or not needed), else false with `error`.
bool Said(PolicyOutcome outcome, const std::string& path, const Names& names, Call& call, std::string& error) {
    const DWORD code = GetLastError();
    if (outcome == PolicyOutcome::kWritten) {
        if (names.backup[0]) {
            const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
            const bool through_link =
                attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
            call.done.backup = BackupShown(path, through_link, Shown(names.target), Shown(names.backup));
        }
        return true;
    }
    call.done.unchanged = outcome == PolicyOutcome::kUnchanged;
    if (call.done.unchanged) return true;
    error = WriteFailure(outcome, path, Reason(code), names.backup[0] ? Shown(names.backup) : "",
                         "a symbolic link that leads nowhere", call.refused);
    return false;
}

// Where `path` names a device that a write would reach in place of a file
// (the console, a printer, a serial port), in any case and with any
// extension, as Windows reads such names in any folder: the refusal,
// naming it; else "". NUL, the sink, is written into; a name in the long
// form (\\?\) is a file's.
std::string DeviceRefusal(const std::string& path) {
    if (path.compare(0, 4, "\\\\?\\") == 0) return "";
    std::string name = path;
    while (!name.empty() && name.back() == ':') name.pop_back();
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool numbered = name.size() == 4 && name[3] >= '1' && name[3] <= '9';
    const char* device = name == "CON" || name == "CONOUT$" || name == "CONIN$"          ? "the console"
                         : name == "PRN"                                                 ? "the printer"
                         : name == "AUX" || (numbered && name.compare(0, 3, "COM") == 0) ? "a serial port"
                         : numbered && name.compare(0, 3, "LPT") == 0                    ? "a printer port"
                                                                                         : nullptr;
    if (!device) return "";
    return "cannot write " + path + ": a device (" + device +
           "), not a file; give a file name, or - with a redirect (> FILE)";
}

// The policy's write, or with `Sys` DryRun<WindowsSystem> its dry run, of
// `bytes` to `path`; `kind` what was there.
template <typename Sys>
bool WriteAs(const std::string& path, std::string_view bytes, bool leftovers, WriteDone& done, TargetKind& kind,
             std::string& error) {
    kind = TargetKind::kOther;
    error = DeviceRefusal(path);
    if (!error.empty()) return false;
    Call call{path, "", done};
    const PolicyRequest<wchar_t> request = {
        bytes.data(), bytes.size(), true, KeepsBackups(), &call, SparesThem, leftovers ? SayLeftover : nullptr};
    // Two names of the longest: off the stack.
    std::unique_ptr<Names> names(new Names);
    const PolicyOutcome outcome = WriteByPolicy<Sys>(WideText(path).c_str(), request, *names);
    kind = outcome == PolicyOutcome::kWritten ? names->kind : TargetKind::kMissing;
    return Said(outcome, path, *names, call, error);
}

}  // namespace

// The C runtime's errno for a failed standard input or output, in the
// words of the Windows error it stands for; its own words otherwise.
std::string SystemReason() {
    const struct {
        int error;
        DWORD code;
    } kAsWindows[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {ENOSPC, ERROR_DISK_FULL},
        {EEXIST, ERROR_FILE_EXISTS},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    };
    const int error = errno;
    for (const auto& known : kAsWindows)
        if (known.error == error) return WindowsReason(known.code);
    return error == EISDIR ? kFolderWords : std::strerror(error);
}

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    return IdentityOf(WideText(path).c_str(), identity);
}

void RememberStandardInput() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION info;
    if (input == INVALID_HANDLE_VALUE || !input || GetFileType(input) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(input, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    FileIdentity identity;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    RememberInput(identity, "standard input");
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
    case DoorRead::kFolder: error = cannot + kFolderWords; break;
    case DoorRead::kNotAFile: error = cannot + "a device, not a file (send it to standard input as - instead)"; break;
    case DoorRead::kFailed: error = cannot + Reason(GetLastError()); break;
    }
    return false;
}

bool ReadTargetHead(const std::string& path, std::size_t most, std::string& head) {
    head.assign(most, '\0');
    DWORD got = 0;
    bool more = false;
    FileIdentity identity;
    // No pipe bytes taken: a pipe is then no file.
    const DoorRead read =
        ReadBounded(WideText(path).c_str(), head.data(), static_cast<DWORD>(most), got, more, identity, 0);
    head.resize(got);
    return read == DoorRead::kDone;
}

bool WouldWrite(const std::string& path, std::string_view bytes, bool& replaces, WriteDone& done, std::string& error) {
    TargetKind kind;
    const bool would = WriteAs<DryRun<WindowsSystem>>(path, bytes, false, done, kind, error);
    replaces = would && kind == TargetKind::kRegular;
    done.creates = would && !done.unchanged && kind == TargetKind::kMissing;
    done.backup.clear();  // a dry run keeps none
    return would;
}

// Two names are one file when they name one entry of one folder (the
// folder by identity, the entry's name in any letter case, as the file
// system compares them), so that another run's replace between two looks
// can't part them; else when they lead to one file, through links.
bool NameOneFile(const std::string& a, const std::string& b) {
    const std::wstring wide_a = WideText(a), wide_b = WideText(b);
    FileIdentity fa, fb;
    if (IdentityOf(FolderOf(wide_a).c_str(), fa) && IdentityOf(FolderOf(wide_b).c_str(), fb) && fa == fb &&
        CompareStringOrdinal(LastPart(wide_a.c_str()), -1, LastPart(wide_b.c_str()), -1, TRUE) == CSTR_EQUAL)
        return true;
    FileIdentity ia, ib;
    return IdentityOfPath(a, ia) && IdentityOfPath(b, ib) && ia == ib;
}

bool WriteToFile(const std::string& path, std::string_view bytes, WriteDone& done, std::string& error) {
    TargetKind kind;
    return WriteAs<WindowsSystem>(path, bytes, true, done, kind, error);
}
