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

// What the system calls such a terminal, for the refusal of a binary
// table there: "a terminal", on Windows "a console window".
extern const char kTerminal[];

}  // namespace file_system
