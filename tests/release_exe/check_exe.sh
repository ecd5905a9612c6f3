#!/usr/bin/env bash
# Static checks of the shipped exe: a 32-bit x86 GUI program with no
# resources that imports only the ANSI forms of USER32 and COMDLG32 and only
# system DLLs. Usage: check_exe.sh OBJDUMP EXE
set -uo pipefail
objdump=$1 exe=$2
headers=$("$objdump" -p "$exe") || { echo "can't read $exe"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE32 image for Intel 80386"
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" || fail "optional header is not PE32 (magic 010b)"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "subsystem is not Windows GUI"
grep -Eq 'Entry 2 0+ 0+ Resource Directory' <<<"$headers" || fail "the exe has a resource directory"

# Each imported DLL, and its functions' names.
imports=$(awk '
  /DLL Name:/ { dll = toupper($3); print "DLL " dll; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll " " $3 }
  /^$/ { if (dll != "") dll = "" }' <<<"$headers")
[ -n "$imports" ] || fail "no imports found"

allowed='^(KERNEL32|USER32|GDI32|COMDLG32|MSVCRT)\.DLL$'
while read -r dll; do
  [[ $dll =~ $allowed ]] || fail "imports from $dll, which is not a system DLL the program may use"
done < <(awk '$1 == "DLL" { print $2 }' <<<"$imports")

for dll in USER32.DLL COMDLG32.DLL; do
  grep -q "^DLL $dll\$" <<<"$imports" || fail "nothing imported from $dll"
  wide=$(awk -v d="$dll" '$1 == d && $2 ~ /W$/ { print $2 }' <<<"$imports")
  [ -z "$wide" ] || fail "wide-character imports from $dll: $wide"
done

[ $failed = 0 ] && echo "$exe: PE32 GUI for Intel 80386, no resources, ANSI imports from system DLLs only"
exit $failed
