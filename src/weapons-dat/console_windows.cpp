#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.h"
#include "file_system.h"
#include "wide_text.h"

namespace {

bool stdout_console = false;
HANDLE console = nullptr;
HANDLE from_program = nullptr;
HANDLE pump = nullptr;
int relayed[2];
int relayed_count = 0;

bool IsConsole(HANDLE handle) {
    DWORD mode;
    return GetConsoleMode(handle, &mode) != 0;
}

void Show(const std::string& text) {
    if (text.empty()) return;
    const std::wstring wide = WideText(text);  // the program's one UTF-8 to UTF-16
    DWORD written;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// Where the UTF-8 in `bytes` stops being whole: a character the end of a
// read cut in two waits for the rest.
std::size_t WholeUtf8(const std::string& bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t needs = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needs > back ? size - back : size;
    }
    return size;
}

DWORD WINAPI Pump(LPVOID) {
    std::string pending;
    char buffer[4096];
    DWORD got;
    while (ReadFile(from_program, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        const std::size_t whole = WholeUtf8(pending);
        Show(pending.substr(0, whole));
        pending.erase(0, whole);
    }
    Show(pending);
    return 0;
}

// At exit: the pipe closed, so the thread reads its end, and waited for.
void Finish() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < relayed_count; ++i) _close(relayed[i]);
    WaitForSingleObject(pump, INFINITE);
}

}  // namespace

void StartConsoleOutput() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    stdout_console = IsConsole(out);
    const bool stderr_console = IsConsole(err);
    if (!stdout_console && !stderr_console) return;
    // A handle of its own: the descriptors' handles close as the pipe takes
    // their place.
    if (!DuplicateHandle(GetCurrentProcess(), stdout_console ? out : err, GetCurrentProcess(), &console, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return;
    HANDLE to_pump;
    if (!CreatePipe(&from_program, &to_pump, nullptr, 0)) return;
    pump = CreateThread(nullptr, 0, Pump, nullptr, 0, nullptr);
    if (!pump) {
        CloseHandle(from_program);
        CloseHandle(to_pump);
        return;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(to_pump), _O_BINARY);
    // Without a descriptor the pipe's write end would never close, and the
    // thread's wait for its end would last forever: the console as it is.
    if (fd < 0) {
        CloseHandle(to_pump);
        WaitForSingleObject(pump, INFINITE);
        CloseHandle(pump);
        CloseHandle(from_program);
        CloseHandle(console);
        pump = nullptr;
        return;
    }
    // Both on the one pipe, standard output unbuffered, so that they show in
    // the order written.
    if (stdout_console && _dup2(fd, 1) == 0) {
        relayed[relayed_count++] = 1;
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    if (stderr_console && _dup2(fd, 2) == 0) relayed[relayed_count++] = 2;
    _close(fd);
    std::atexit(Finish);
}

bool file_system::StandardOutputIsTerminal() { return stdout_console; }
