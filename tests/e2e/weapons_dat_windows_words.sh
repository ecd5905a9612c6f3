#!/usr/bin/env bash
# weapons-dat.exe under Wine says a failed call's reason in Windows' words:
# each common error, made by a test build that fails one file call with it,
# and the real cases (a missing file and folder, a folder, an invalid name,
# a file another run holds open) each in its words.
# Usage: weapons_dat_windows_words.sh SCRATCH_DIR STOPPING_EXE SAMPLE_CSV RUNNER...
# where RUNNER... runs a Windows program under Wine.
set -uo pipefail
dir=$1 exe=$2 sample=$3
shift 3
runner=("$@")
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
windows() { "${runner[@]}" "$exe" "$@"; }

cp "$sample" sample.csv
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11000/' sample.csv >edited.csv
windows load sample.csv -o W.dat || { echo "FAIL: load of the sample exited $?"; exit 1; }
cp W.dat old.dat
mkdir folder

# CALL CODE | ARGS | what standard error says, without "weapons-dat: ".
while IFS='|' read -r call args said; do
  [ -n "$call" ] || continue
  read -ra words <<<"$args"
  DATEDITOR_FAIL_CALL=$call windows "${words[@]}" >out 2>err; status=$?
  got=$(tr -d '\r' <err)
  [ "$status" = 2 ] && [ "$got" = "weapons-dat: $said" ] ||
    fail "$args with $call failing: exit $status, '$got', not '$said'"
  cmp -s old.dat W.dat || fail "$args with $call failing changed W.dat"
done <<'CASES'
CreateFileW 2|check W.dat|cannot read W.dat: the file does not exist
CreateFileW 3|check W.dat|cannot read W.dat: the folder it is in does not exist
CreateFileW 5|check W.dat|cannot read W.dat: access is denied
CreateFileW 32|check W.dat|cannot read W.dat: another program is using the file: close it and try again
CreateFileW 33|check W.dat|cannot read W.dat: another program is using the file: close it and try again
CreateFileW 123|check W.dat|cannot read W.dat: the name is not valid (the characters < > : " | ? * are not allowed in a name)
CreateFileW 206|check W.dat|cannot read W.dat: the name is too long
WriteFile 112|load edited.csv -o W.dat|cannot write W.dat: the disk is full
WriteFile 39|load edited.csv -o W.dat|cannot write W.dat: the disk is full
WriteFile 19|load edited.csv -o W.dat|cannot write W.dat: the disk is write-protected
CASES

# The real thing: each as the system says it.
while IFS='|' read -r args said; do
  [ -n "$args" ] || continue
  read -ra words <<<"$args"
  windows "${words[@]}" >out 2>err; status=$?
  got=$(tr -d '\r' <err)
  [ "$status" = 2 ] && [ "$got" = "weapons-dat: $said" ] || fail "$args: exit $status, '$got', not '$said'"
done <<'CASES'
check missing.dat|cannot read missing.dat: the file does not exist
load edited.csv -o nowhere/W.dat|cannot write nowhere/W.dat: the folder it is in does not exist
check folder|cannot read folder: it is a folder, not a file
load edited.csv -o folder|cannot write folder: it is a folder, not a file
load edited.csv -o a<b.dat|cannot write a<b.dat: the name is not valid (the characters < > : " | ? * are not allowed in a name)
CASES

# A file another program holds open: an edit in place holds W.dat.lock
# while it waits for its change set on standard input.
mkfifo changes.fifo
windows apply W.dat - -o W.dat <changes.fifo >/dev/null 2>holder.err &
holder=$!
exec {feed}>changes.fifo
for _ in $(seq 100); do [ -e W.dat.lock ] && break; sleep 0.1; done
windows check W.dat.lock >out 2>err; status=$?
got=$(tr -d '\r' <err)
[ "$status" = 2 ] &&
  [ "$got" = "weapons-dat: cannot read W.dat.lock: another program is using the file: close it and try again" ] ||
  fail "a file another run holds open: exit $status, '$got'"
exec {feed}>&-
wait "$holder"

[ $failed = 0 ] && echo "weapons-dat.exe says each error in Windows' words"
exit $failed
