// What files.cpp asks of the system about standard output, one half for
// POSIX and one for Windows. Named files are the door's (door.h).
#pragma once

namespace file_system {

// Whether the last failed write to standard output failed because its
// reader is gone (a pipe closed early).
bool ReaderGone();

// Whether standard output is a terminal (on Windows a console), as it was
// when the run started.
bool StandardOutputIsTerminal();

}  // namespace file_system
