// The Win32 calls of the door's wide half, reached through one table so
// that a test can make any of them fail as a full disk or a lost device
// would, or stop the program there; the real calls otherwise.
#pragma once

#include "platform_files.h"

// Each call of the table, once: X(NAME) for each.
#define DOOR_WINDOWS_CALLS(X)     \
    X(CreateFileW)                \
    X(ReadFile)                   \
    X(WriteFile)                  \
    X(FlushFileBuffers)           \
    X(CloseHandle)                \
    X(GetFileType)                \
    X(GetFileInformationByHandle) \
    X(GetFinalPathNameByHandleW)  \
    X(SetFileTime)                \
    X(SetFileAttributesW)         \
    X(MoveFileExW)                \
    X(CreateHardLinkW)            \
    X(CopyFileW)                  \
    X(DeleteFileW)                \
    X(FindFirstFileW)             \
    X(FindNextFileW)              \
    X(FindClose)                  \
    X(OpenProcess)                \
    X(WaitForSingleObject)

struct WindowsCalls {
#define DOOR_WINDOWS_CALL_SLOT(call) decltype(&::call) call;
    DOOR_WINDOWS_CALLS(DOOR_WINDOWS_CALL_SLOT)
#undef DOOR_WINDOWS_CALL_SLOT
};

// How the wide half shares a file it opens but doesn't make: with any other
// program, for any use.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The table every call of the wide half goes through.
extern WindowsCalls door_windows_calls;

inline WindowsCalls& DoorWindowsCalls() { return door_windows_calls; }

// The real calls, for a test to put back.
WindowsCalls RealWindowsCalls();
