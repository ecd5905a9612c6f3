// Standard output on Windows; whether it is a console is console_windows.cpp's.
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "file_system.h"

const char file_system::kTerminal[] = "a console window";

// The C library says "Invalid argument" for a pipe closed at its other end:
// ERROR_NO_DATA on Windows, ERROR_PIPE_NOT_CONNECTED under Wine.
bool file_system::ReaderGone() {
    return errno == EPIPE || (errno == EINVAL && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_PIPE_NOT_CONNECTED ||
                                                  _doserrno == ERROR_BROKEN_PIPE));
}
