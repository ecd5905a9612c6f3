#!/usr/bin/env bash
# Static checks of the shipped weapons-dat.exe: a 32-bit x86 console program
# that needs only system DLLs and opens, replaces and shows files by their
# Unicode names.
# Usage: check_console_exe.sh OBJDUMP EXE
set -uo pipefail
objdump=$1 exe=$2 subsystem=3 subsystem_name="Windows console"
. "$(dirname "$0")/pe32.sh"

dlls=$(awk '/DLL Name:/ { print toupper($3) }' <<<"$headers")
[ -n "$dlls" ] || fail "no imports found"
for dll in $dlls; do
  [[ $dll =~ ^(KERNEL32|MSVCRT)\.DLL$ ]] || fail "imports from $dll, which is not a system DLL the tool may use"
done

# Imported function names: the third field of each hint/name row.
functions=$(awk '/^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print $3 }' <<<"$headers")
for call in MoveFileExW CreateHardLinkW WriteConsoleW; do
  grep -qx "$call" <<<"$functions" || fail "$call is not imported"
done
# A narrow file call would turn a name outside the ANSI code page into '?'.
ansi=$(grep -Ex '(CreateFile|MoveFile|MoveFileEx|ReplaceFile|DeleteFile|CopyFile|CreateHardLink|FindFirstFile|SetFileAttributes|GetFileAttributes|GetFullPathName|GetFinalPathNameByHandle)A|_(open|fopen|stati64|rename|unlink)' \
  <<<"$functions")
[ -z "$ansi" ] || fail "ANSI file calls: $ansi"
[ $failed = 0 ] && echo "$exe: PE32 console program for Intel 80386, Unicode file calls, system DLLs only"
exit $failed
