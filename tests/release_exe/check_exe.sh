#!/usr/bin/env bash
# Static checks of the shipped exe: a 32-bit x86 GUI program with no
# resources that imports only system DLLs, only the ANSI forms of USER32's
# functions but the two that read a cell's Unicode text (to tell a name the
# code page can't hold), and of COMDLG32 only its two Unicode dialogs (so
# that any file name reaches the file) and the error of one that failed,
# delay-loaded, so that the library loads on the first Open or Save; and
# no larger than 32 KB. Usage: check_exe.sh OBJDUMP EXE
set -uo pipefail
objdump=$1 exe=$2 subsystem=2 subsystem_name="Windows GUI"
. "$(dirname "$0")/pe32.sh"

grep -Eq 'Entry 2 0+ 0+ Resource Directory' <<<"$headers" || fail "the exe has a resource directory"

# Within 32 KB, as the release promises.
size=$(stat -c %s "$exe")
((size <= 32768)) || fail "the exe is $size bytes, more than 32768"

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
wide=$(awk '$1 == "USER32.DLL" && $2 ~ /W$/ { print $2 }' <<<"$imports" | sort | tr '\n' ' ')
[ "$wide" = "GetWindowTextLengthW GetWindowTextW " ] ||
  fail "wide-character imports from USER32.DLL are \"$wide\", not GetWindowTextLengthW and GetWindowTextW alone"

# The linker leaves the delay-import directory empty, so the names are
# looked for in the descriptor's strings.
for name in comdlg32.dll CommDlgExtendedError GetOpenFileNameW GetSaveFileNameW; do
  LC_ALL=C grep -aq "$name" "$exe" || fail "no delay-load of $name"
done
! LC_ALL=C grep -aqE 'Get(Open|Save)FileNameA' "$exe" || fail "ANSI file dialogs, which name another file for a name outside the code page"

# Each of the three delay-loaded functions' slots must start out pointing at
# its load thunk in .text; the i386 linker drops a thunk nothing names and
# leaves its slot null, which only shows on the first Open or Save. The
# descriptor (attributes 1, then the RVA of "comdlg32.dll", the module
# handle's and the slots') is found by the name's RVA.
image_base=$((16#$(awk '$1 == "ImageBase" { print $2 }' <<<"$headers")))
names=() sizes=() rvas=() offsets=()
# Sections with no bytes in the file (.bss) have offset 0, and are left out.
while read -r _ name size vma _ offset _; do
  ((16#$offset)) || continue
  names+=("$name") sizes+=($((16#$size))) rvas+=($((16#$vma - image_base))) offsets+=($((16#$offset)))
done < <("$objdump" -h "$exe" | grep -E '^ +[0-9]+ \.')
# An RVA from a file offset (from=offsets to=rvas) or the other way round.
convert() {
  local -n from=$1 to=$2
  local i
  for i in "${!names[@]}"; do
    if (($3 >= from[i] && $3 < from[i] + sizes[i])); then echo $(($3 - from[i] + to[i])); return; fi
  done
}
words=$(od -A d -t u4 -v -w4 "$exe")  # offset, then the little-endian word there
word_at() { awk -v at="$1" '$1 + 0 == at { print $2; exit }' <<<"$words"; }
thunks=0
name_at=$(LC_ALL=C grep -abo 'comdlg32.dll' "$exe" | head -n 1 | cut -d: -f1)
name_rva=$(convert offsets rvas "${name_at:-0}")
descriptor=$(awk -v rva="${name_rva:-0}" 'prev == 1 && $2 == rva { print $1 - 4; exit } { prev = $2 }' <<<"$words")
if [ -n "$descriptor" ]; then
  slots=$(convert rvas offsets "$(word_at $((descriptor + 12)))")
  for i in "${!names[@]}"; do [ "${names[i]}" = .text ] && text=$i; done
  for ((at = ${slots:-0}; at > 0; at += 4)); do
    slot=$(($(word_at "$at") - image_base))
    ((slot >= rvas[text] && slot < rvas[text] + sizes[text])) || break
    thunks=$((thunks + 1))
  done
fi
[ "$thunks" = 3 ] || fail "$thunks of the 3 delay-load slots point at a thunk in .text"

[ $failed = 0 ] && echo "$exe: PE32 GUI for Intel 80386, no resources, ANSI imports from system DLLs only but GetWindowTextW, GetWindowTextLengthW and the two Unicode dialogs, COMDLG32 delay-loaded through its three thunks"
exit $failed
