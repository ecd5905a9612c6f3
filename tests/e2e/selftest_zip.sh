#!/usr/bin/env bash
# The self-test zip as a user runs it: unpacked beside the release zip's
# files, run-selftest.cmd run by Wine's cmd.exe, and its report read back.
#
#   selftest_zip.sh PACKAGE_DIR SCRATCH EMULATOR...
#
# PACKAGE_DIR holds the release zip and the self-test zip; EMULATOR runs a
# Windows program (cmake/wine-exec.sh). The editor's scenarios run are those
# in DATEDITOR_SELFTEST_SCENARIOS, a few to keep the run short: the rest run
# in the end-to-end suite against the same exe.
set -uo pipefail
package=$1 scratch=$2
shift 2
emulator=("$@")
failed=0
fail() { echo "FAIL: $*"; failed=1; }

shopt -s nullglob
release=("$package"/DatEditor-*-win32.zip)
selftest=("$package"/DatEditor-*-win32-selftest.zip)
[ ${#release[@]} = 1 ] && [ ${#selftest[@]} = 1 ] ||
  { echo "FAIL: expected one release zip and one self-test zip in $package; make them with: cmake --workflow --preset release"; exit 1; }
[ "${selftest[0]%-selftest.zip}.zip" = "${release[0]}" ] ||
  { echo "FAIL: $(basename "${selftest[0]}") is not of the version of $(basename "${release[0]}")"; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch/folder" || exit 1
folder=$scratch/folder
for zip in "${release[0]}" "${selftest[0]}"; do
  unzip -q "$zip" -d "$folder" || { echo "FAIL: cannot unpack $zip"; exit 1; }
done
shipped=$(cd "$folder" && find . -type f | sort)
# Batch files with bare LFs lose labels in cmd.exe.
bare=$(grep -cv $'\r$' "$folder/run-selftest.cmd")
[ "$bare" = 0 ] || fail "run-selftest.cmd has $bare lines without CRLF"

scenarios=${DATEDITOR_SELFTEST_SCENARIOS:?names the scenarios to run}
export DATEDITOR_SELFTEST_SCENARIOS
start=$(date +%s)
out=$(cd "$folder" && "${emulator[@]}" cmd /c run-selftest.cmd /nowait 2>&1)
status=$?
echo "$out"
echo "run-selftest.cmd took $(($(date +%s) - start)) s, exit status $status"
[ $status = 0 ] || fail "run-selftest.cmd ended with status $status"
report=$folder/selftest-report.txt
[ -f "$report" ] || { echo "FAIL: no selftest-report.txt beside run-selftest.cmd"; exit 1; }
grep -q "The report is .*selftest-report.txt" <<<"$out" || fail "run-selftest.cmd does not say where the report is"

# TAP: "#" lines of the system first, then the plan, then one line a check.
lines=$(tr -d '\r' <"$report")
for comment in "# DatEditor self-test " "# Windows: " "# Console: " "# ANSI code page: " "# DPI: "; do
  head_lines=$(sed -n '/^1\.\./q;p' <<<"$lines")
  grep -qF -- "$comment" <<<"$head_lines" || fail "no \"$comment...\" line before the plan"
done
plan=$(grep -m1 '^1\.\.' <<<"$lines")
results=$(grep -E '^(not )?ok ' <<<"$lines")
count=$(grep -c . <<<"$results")
[ "$plan" = "1..$count" ] || fail "the plan is \"$plan\", for $count results"
n=0
while read -r line; do
  n=$((n + 1))
  [[ $line =~ ^ok\ $n\ -\ . ]] || fail "result $n: \"$line\""
done <<<"$results"
for scenario in $scenarios; do
  grep -qx "ok [0-9]* - editor: $scenario" <<<"$results" || fail "no line for the scenario $scenario"
done
tool_checks=$(grep -c ' - weapons-dat ' <<<"$results")
[ "$tool_checks" -ge 10 ] || fail "$tool_checks lines of weapons-dat's checks"
grep -q '^# DPI: [0-9]' <<<"$lines" || fail "the DPI line holds no number"

# The run's scratch folder, under %TEMP%, is gone after a passing run, and
# the folder of the exes holds what it did and the report.
temp=$(sed -n 's/^# Scratch folder: //p' <<<"$lines")
[[ $temp == *\\Temp\\DatEditor-selftest-* ]] || fail "the scratch folder \"$temp\" is not under %TEMP%"
. "$(dirname "$0")/../../scripts/wine-env"
. "$DATEDITOR_WINE_ENV"
unix_temp=$("$wine64" winepath -u "$temp" 2>/dev/null)
[ -n "$unix_temp" ] && [ ! -e "$unix_temp" ] || fail "the scratch folder $temp is still there"
now=$(cd "$folder" && find . -type f | sort)
[ "$now" = "$(printf '%s\n' "$shipped" ./selftest-report.txt | sort)" ] ||
  fail "the folder of the exes holds, after the run:"$'\n'"$now"

# A wrong output fails its check, which quotes where it differs, and the run,
# which keeps its scratch folder; so does a scenario the driver lacks.
mkdir -p "$scratch/wrong" && cp -r "$folder"/. "$scratch/wrong/" && rm "$scratch/wrong/selftest-report.txt" || exit 1
sed -i '1s/^row 16/row 61/' "$scratch/wrong/selftest/expected/diff.txt"
out=$(cd "$scratch/wrong" && DATEDITOR_SELFTEST_SCENARIOS=no_such_scenario "${emulator[@]}" cmd /c run-selftest.cmd /nowait 2>&1)
status=$?
[ $status != 0 ] || fail "run-selftest.cmd with a wrong diff.txt ended with status 0"
wrong=$(tr -d '\r' <"$scratch/wrong/selftest-report.txt" 2>/dev/null)
failures=$(grep '^not ok' <<<"$wrong")
[ "$(sed 's/^not ok [0-9]* - //' <<<"$failures")" = "weapons-dat diff: the expected lines"$'\n'"editor: no_such_scenario" ] ||
  fail "with a wrong diff.txt and no such scenario, the failures are:"$'\n'"$failures"
grep -q '^# diff.txt differs from .*diff.txt first at offset 4: 0x31, expected 0x36$' <<<"$wrong" ||
  fail "the failed diff check does not say where:"$'\n'"$wrong"
kept=$(sed -n 's/^# Scratch folder: //p' <<<"$wrong")
unix_kept=$("$wine64" winepath -u "$kept" 2>/dev/null)
[ -n "$kept" ] && [ -d "$unix_kept" ] || fail "the failed run's scratch folder $kept is gone"
[ -z "$kept" ] || [ -z "$unix_kept" ] || rm -rf "$unix_kept"

# Without the exes beside it, it says so in a report of its own and fails.
mkdir -p "$scratch/alone" && cp -r "$folder/run-selftest.cmd" "$folder/selftest" "$scratch/alone/" || exit 1
out=$(cd "$scratch/alone" && "${emulator[@]}" cmd /c run-selftest.cmd /nowait 2>&1)
status=$?
[ $status != 0 ] || fail "run-selftest.cmd without DatEditor.exe ended with status 0"
alone=$(tr -d '\r' <"$scratch/alone/selftest-report.txt" 2>/dev/null)
grep -qx '1\.\.1' <<<"$alone" && grep -qx 'not ok 1 - .*' <<<"$alone" && grep -q '^Bail out! .*DatEditor.exe' <<<"$alone" ||
  fail "without DatEditor.exe the report reads:"$'\n'"$alone"
exit $failed
