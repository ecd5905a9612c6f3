// The basic types, handles and macros of the Win32 API the headless stand-in
// declares, shared by its window half and its file half.
#pragma once

#include <cstdint>

#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef int LONG;
typedef unsigned int UINT;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t UINT_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef char* LPSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

// Each handle is a pointer to its own struct that is declared but never defined, so handles of
// different kinds don't convert into one another and can't be dereferenced.
#define DECLARE_HEADLESS_HANDLE(name) \
    struct name##__;                  \
    typedef struct name##__* name
DECLARE_HEADLESS_HANDLE(HWND);
DECLARE_HEADLESS_HANDLE(HINSTANCE);
DECLARE_HEADLESS_HANDLE(HMENU);
DECLARE_HEADLESS_HANDLE(HBRUSH);
DECLARE_HEADLESS_HANDLE(HICON);
DECLARE_HEADLESS_HANDLE(HFONT);
#undef DECLARE_HEADLESS_HANDLE
// HCURSOR is the same type as HICON, so a value from LoadIconA fits a cursor field.
typedef HICON HCURSOR;
typedef void* HGDIOBJ;
typedef void* HANDLE;

#define TRUE 1
#define FALSE 0

// Packing 0x00050003 gives LOWORD 3 and HIWORD 5; only bits 16 to 31 count.
#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
// MAKELONG(3, 5) puts a in the low word, giving 0x00050003.
#define MAKELONG(a, b) ((LONG)(((WORD)(((UINT_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((UINT_PTR)(b)) & 0xffff))) << 16))
// Only the low 16 bits of i survive in the pointer.
#define MAKEINTRESOURCEA(i) ((LPSTR)((UINT_PTR)((WORD)(i))))
// Red takes the lowest byte, so RGB(0x12, 0x34, 0x56) is 0x00563412.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
