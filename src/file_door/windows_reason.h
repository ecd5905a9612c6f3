// The Windows half's words for a failed call, shared by its writes and its
// locks.
#pragma once

#include <windows.h>

#include <string>

// Error `code` as the C library words it, as the POSIX half says it, where
// it has words for it (a sharing violation is "Permission denied"); the
// system's own words otherwise.
std::string WindowsReason(DWORD code);
