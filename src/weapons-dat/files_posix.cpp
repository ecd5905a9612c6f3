// Standard output on POSIX.
#include <unistd.h>

#include <cerrno>

#include "file_system.h"

const char file_system::kTerminal[] = "a terminal";

bool file_system::ReaderGone() { return errno == EPIPE; }

bool file_system::StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
