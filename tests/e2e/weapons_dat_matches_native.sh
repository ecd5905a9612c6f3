#!/usr/bin/env bash
# weapons-dat.exe under Wine against the native weapons-dat, on a file the
# editor saved: dump to standard output and (twice, the second over the
# first) to a file, diff against an edited dump, and load over an existing
# file all give the same bytes and exit statuses; so do loads of a CSV as
# spreadsheets save it (';', columns and lines in another order, an accented
# name, Windows-1252) and of a bad one, their messages, and the dumps of the
# accented name with and without --raw-names.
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

mkdir cases
grep -q '"' native.csv && fail "the saved file's dump has quotes, which the cases below don't split"
# Row 2 named "Épée", lines reversed, a notes column, ';' between fields.
{ head -1 native.csv | sed 's/$/,notes/'
  tail -n +2 native.csv | sed '3s/^\([^,]*,[^,]*,\)[^,]*/\1Épée/; s/$/,fine/' | tac; } | tr , ';' >cases/spreadsheet.csv
iconv -f UTF-8 -t WINDOWS-1252 cases/spreadsheet.csv >cases/windows-1252.csv
sed '3s/^\([^,]*,[^,]*,\)[^,]*/\1\xEF\xBF\xBD/; 5d; 6s/^[0-9]*,/ 1x,/' native.csv >cases/bad.csv
for case in spreadsheet windows-1252 bad; do
  "$native" load cases/$case.csv -o cases/native-$case.dat 2>cases/native-$case.err; native_status=$?
  windows load cases/$case.csv -o cases/windows-$case.dat 2>cases/windows-$case.err; windows_status=$?
  [ "$native_status" = "$windows_status" ] || fail "load of $case.csv exited $native_status natively, $windows_status on Windows"
  [ "$case" = bad ] || cmp cases/native-$case.dat cases/windows-$case.dat || fail "the loads of $case.csv differ"
  [ -s cases/native-$case.err ] && cmp cases/native-$case.err <(tr -d '\r' <cases/windows-$case.err) ||
    fail "the messages of $case.csv differ or are none: $(cat cases/native-$case.err)"
done
[ "$(cat cases/native-bad.err | wc -l)" -ge 3 ] || fail "bad.csv: expected three problems, got $(cat cases/native-bad.err)"
for raw in "" --raw-names; do
  "$native" dump cases/native-spreadsheet.dat $raw >cases/native-dump.csv || fail "native dump $raw exited $?"
  windows dump cases/native-spreadsheet.dat $raw >cases/windows-dump.csv || fail "Windows dump $raw exited $?"
  cmp cases/native-dump.csv cases/windows-dump.csv || fail "the dumps $raw of the accented name differ"
done

leftovers=$(ls | grep -v -E '^(saved\.dat|native\.(csv|diff|dat)|windows(-o)?\.(csv|diff|dat)|edited\.csv|cases)$')
[ -z "$leftovers" ] || fail "files left behind: $leftovers"

[ $failed = 0 ] && echo "weapons-dat under Wine matches the native build: $(cat native.diff)"
exit $failed
