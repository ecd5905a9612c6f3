#!/usr/bin/env bash
# The oldest Windows the README names is the newest Windows that one of the
# release exes' imports needs, as windows_imports.txt records them: each
# import, the common dialogs' delay-loaded three included, is listed there,
# and the README says "Windows VERSION or later" for the newest listed.
# Usage: check_imports.sh OBJDUMP LIST README EXE...
set -uo pipefail
objdump=$1 list=$2 readme=$3
shift 3
failed=0
fail() { echo "FAIL: $*"; failed=1; }

imports=$(for exe in "$@"; do
  "$objdump" -p "$exe" | awk '/DLL Name:/ { dll = toupper($3) } /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }'
  # The delay-import directory is empty; the names are the thunks' strings.
  strings -a "$exe" | grep -x 'CommDlgExtendedError\|GetOpenFileNameW\|GetSaveFileNameW' | sed 's/^/COMDLG32.DLL /'
done | sort -u)
[ -n "$imports" ] || { echo "FAIL: no imports found in $*"; exit 1; }
listed=$(grep -v '^#' "$list")
while read -r dll function; do
  grep -q "^$dll $function\( \|$\)" <<<"$listed" ||
    fail "$dll $function is imported but not in $list: find the first Windows that has it and add it there"
done <<<"$imports"

# The newest Windows of the list, in the order they came.
newest=XP
for windows in Vista 7 8 8.1 10 11; do
  grep -q " $windows$" <<<"$listed" && newest=$windows
done
grep -q "Windows $newest or later" "$readme" ||
  fail "$readme does not say \"Windows $newest or later\", the newest Windows an import needs"
[ $failed = 0 ] && echo "every import is one Windows $newest has, as the README says"
exit $failed
