// The file calls of the headless stand-in: the same names, types and
// constant values as Win32's, over the host's files (see headless.h for the
// faults tests can inject).
#pragma once

#include <cstdio>

#include "headless_types.h"

// Files.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define DELETE 0x00010000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define CREATE_NEW 1
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
#define MAX_PATH 260
#define FILE_NAME_NORMALIZED 0x0
#define VOLUME_NAME_DOS 0x0
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

// Processes.
#define SYNCHRONIZE 0x00100000L
// INFINITE and WAIT_FAILED share 0xFFFFFFFF, but one goes in as a timeout and the other comes back
// as a result, so they never meet.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000
// A process that is still running gives this from a zero wait.
#define WAIT_TIMEOUT 258
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

// Text.
#define CP_ACP 0
#define CP_UTF8 65001

// Error codes.
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_DISK_FULL 39
#define ERROR_NOT_SUPPORTED 50
#define ERROR_BAD_NETPATH 53
#define ERROR_BAD_NET_NAME 67
// CREATE_NEW on an existing name and a CopyFileW told to fail give 80, while a hard link or a move
// onto a taken name gives ERROR_ALREADY_EXISTS (183).
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BROKEN_PIPE 109
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_ALREADY_EXISTS 183
#define ERROR_INVALID_FLAGS 1004
#define ERROR_CANT_RESOLVE_FILENAME 1921

// One 64-bit count split in two, for example {0x11112222, 0x01D00000} is 0x01D0000011112222.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

// The size is split the same way, high half then low, so a 5-byte file has nFileSizeHigh 0 and
// nFileSizeLow 5.
typedef struct _BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION;

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    // Only the entry's last part, with no folder before it, ended by a NUL within the MAX_PATH
    // characters.
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW;

// C linkage, as on Windows.
extern "C" {
// One value shared with the window calls, and headless::Reset puts it back to 0.
DWORD GetLastError();
void SetLastError(DWORD error);
// Failure gives INVALID_HANDLE_VALUE rather than null, with the reason in GetLastError. Only
// CREATE_NEW and OPEN_EXISTING are taken, and any other disposition, such as 2, fails with
// ERROR_INVALID_PARAMETER.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPVOID security, DWORD disposition, DWORD flags,
                   HANDLE template_file);
BOOL CloseHandle(HANDLE handle);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, LPVOID overlapped);
BOOL WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written, LPVOID overlapped);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileType(HANDLE file);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE search);
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR full, LPWSTR* name);
DWORD GetCurrentProcessId();
// On success it returns the length without the NUL. When the buffer is too small it returns the
// size needed with the NUL, one more than a success would give.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL CreateHardLinkW(LPCWSTR name, LPCWSTR existing, LPVOID security);
BOOL CopyFileW(LPCWSTR existing, LPCWSTR name, BOOL fail_if_exists);
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
// Failure gives null, not INVALID_HANDLE_VALUE. An id whose process is gone sets
// ERROR_INVALID_PARAMETER.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// CP_ACP means the page set by headless::SetCodePage, 1252 until it is set. Code pages 932, 1251,
// 1252 and CP_UTF8 convert, and any other, such as 437, fails with ERROR_INVALID_PARAMETER.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes, int size, LPWSTR wide, int wide_size);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR bytes, int size,
                        LPCSTR fallback, BOOL* used_fallback);
}
