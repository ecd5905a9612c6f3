#!/usr/bin/env bash
# Static checks of the shipped exe: a 32-bit x86 GUI program with no
# resources that imports only system DLLs, only the ANSI forms of USER32's
# functions, and COMDLG32's two ANSI dialogs only delay-loaded, so that the
# library loads on the first Open or Save. Usage: check_exe.sh OBJDUMP EXE
set -uo pipefail
objdump=$1 exe=$2 subsystem=2 subsystem_name="Windows GUI"
. "$(dirname "$0")/pe32.sh"

grep -Eq 'Entry 2 0+ 0+ Resource Directory' <<<"$headers" || fail "the exe has a resource directory"

# Each imported DLL, and its functions' names.
imports=$(awk '
  /DLL Name:/ { dll = toupper($3); print "DLL " dll; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll " " $3 }
  /^$/ { if (dll != "") dll = "" }' <<<"$headers")
[ -n "$imports" ] || fail "no imports found"

allowed='^(KERNEL32|USER32|GDI32|MSVCRT)\.DLL$'
while read -r dll; do
  if [ "$dll" = COMDLG32.DLL ]; then
    fail "COMDLG32 is in the import table, so it loads at start"
  elif ! [[ $dll =~ $allowed ]]; then
    fail "imports from $dll, which is not a system DLL the program may use"
  fi
done < <(awk '$1 == "DLL" { print $2 }' <<<"$imports")

grep -q '^DLL USER32.DLL$' <<<"$imports" || fail "nothing imported from USER32.DLL"
wide=$(awk '$1 == "USER32.DLL" && $2 ~ /W$/ { print $2 }' <<<"$imports")
[ -z "$wide" ] || fail "wide-character imports from USER32.DLL: $wide"

# The linker leaves the delay-import directory empty, so the names are
# looked for in the descriptor's strings.
for name in comdlg32.dll GetOpenFileNameA GetSaveFileNameA; do
  LC_ALL=C grep -aq "$name" "$exe" || fail "no delay-load of $name"
done
! LC_ALL=C grep -aqE 'Get(Open|Save)FileNameW' "$exe" || fail "wide-character file dialogs"

[ $failed = 0 ] && echo "$exe: PE32 GUI for Intel 80386, no resources, ANSI imports from system DLLs only, COMDLG32 delay-loaded"
exit $failed
