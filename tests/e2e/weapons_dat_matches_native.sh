#!/usr/bin/env bash
# weapons-dat.exe under Wine against the native weapons-dat, on a file the
# editor saved: dump to standard output and (twice, the second over the
# first) to a file, diff against an edited dump, and load over an existing
# file all give the same bytes and exit statuses; so do diff --csv, apply
# and merge, clean and with a conflict.
# Usage: weapons_dat_matches_native.sh SCRATCH_DIR SAVED_DAT NATIVE_EXE WINDOWS_EXE RUNNER...
# where RUNNER... runs a Windows program under Wine.
set -uo pipefail
dir=$1 saved=$2 native=$3 windows=$4
shift 4
runner=("$@")
for file in "$windows" "$native" "$saved"; do
  [ -r "$file" ] || { echo "FAIL: $file is missing (the native preset builds the native tool)"; exit 1; }
done
rm -rf "$dir" && mkdir -p "$dir" && cp "$saved" "$dir/saved.dat" && cd "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
windows() { "${runner[@]}" "$windows" "$@"; }

"$native" dump saved.dat >native.csv || fail "native dump exited $?"
windows dump saved.dat >windows.csv || fail "Windows dump exited $?"
cmp native.csv windows.csv || fail "the dumps to standard output differ"

for run in 1 2; do
  windows dump saved.dat -o windows-o.csv || fail "Windows dump -o, run $run, exited $?"
done
cmp native.csv windows-o.csv || fail "the dump written with -o differs"

# Row 0's damage changed: both list it the same way and both exit 1.
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11000/' native.csv >edited.csv
"$native" diff saved.dat edited.csv >native.diff; native_status=$?
windows diff saved.dat edited.csv >windows.diff; windows_status=$?
[ "$native_status.$windows_status" = 1.1 ] || fail "diff exited $native_status natively, $windows_status on Windows"
[ -s native.diff ] && cmp native.diff windows.diff || fail "the diffs differ or are empty"

"$native" load edited.csv -o native.dat || fail "native load exited $?"
echo "an older file" >windows.dat
windows load edited.csv -o windows.dat || fail "Windows load exited $?"
cmp native.dat windows.dat || fail "the loaded files differ"

# Both runs of "weapons-dat ARGS...": the same exit status `status`, the same
# standard output and error, and the same file `written` (or none) after it.
both() {
  local status=$1 written=$2; shift 2
  rm -f "$written"
  "$native" "$@" >native.out 2>native.err; local native_status=$?
  [ "$written" = - ] || { [ -e "$written" ] && mv "$written" "native-$written"; }
  [ "$written" = - ] || echo "an older file" >"$written"
  windows "$@" >windows.out 2>windows.err; local windows_status=$?
  [ "$native_status.$windows_status" = "$status.$status" ] ||
    fail "$* exited $native_status natively, $windows_status on Windows, expected $status"
  cmp -s native.out windows.out && cmp -s native.err windows.err || fail "$*: the outputs differ"
  if [ "$written" != - ]; then
    if [ -e "native-$written" ]; then
      cmp -s "native-$written" "$written" || fail "$*: the written files differ"
    else
      [ "$(cat "$written")" = "an older file" ] || fail "$*: the Windows build wrote $written"
    fi
    rm -f "$written" "native-$written"
  fi
  rm -f native.out native.err windows.out windows.err
}
# Mod B: row 1's damage; mod C: row 0's damage, as the edit has it, otherwise.
sed '3s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11001/' native.csv >mod-b.csv
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11200/' native.csv >mod-c.csv
"$native" diff --csv saved.dat edited.csv >changes.csv
[ "$(wc -l <changes.csv)" = 2 ] || fail "diff --csv of the edit isn't one change: $(cat changes.csv)"
both 1 - diff --csv saved.dat edited.csv
both 0 - diff --csv saved.dat native.csv
both 0 out.dat apply saved.dat changes.csv -o out.dat
both 0 out.csv apply native.dat changes.csv -o out.csv
both 1 out.dat apply mod-c.csv changes.csv -o out.dat
both 0 out.dat merge saved.dat edited.csv mod-b.csv -o out.dat
both 1 out.dat merge saved.dat edited.csv mod-b.csv mod-c.csv -o out.dat
both 0 out.csv merge saved.dat edited.csv mod-b.csv mod-c.csv -o out.csv --prefer later

leftovers=$(ls | grep -v -E '^(saved\.dat|native\.(csv|diff|dat)|windows(-o)?\.(csv|diff|dat)|(edited|mod-[bc]|changes)\.csv)$')
[ -z "$leftovers" ] || fail "files left behind: $leftovers"

[ $failed = 0 ] && echo "weapons-dat under Wine matches the native build: $(cat native.diff); diff --csv, apply, merge"
exit $failed
