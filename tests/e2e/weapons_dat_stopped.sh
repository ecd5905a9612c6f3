#!/usr/bin/env bash
# weapons-dat.exe under Wine stopped at each of its file calls in turn (a
# test build that ends itself there, as a kill would), writing a load over
# Weapons.dat with --backup beside an earlier backup: after each stop the
# target is the old file or the new, whole, the earlier backup is as it
# was, a backup of this run's is the old file whole, and nothing else is
# left but temporary files, which the next write removes.
# Usage: weapons_dat_stopped.sh SCRATCH_DIR STOPPING_EXE SAMPLE_CSV RUNNER...
# where RUNNER... runs a Windows program under Wine.
set -uo pipefail
dir=$1 exe=$2 sample=$3
shift 3
runner=("$@")
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }
windows() { "${runner[@]}" "$exe" "$@"; }

cp "$sample" old.csv
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11000/' old.csv >new.csv
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\12000/' old.csv >newer.csv
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\13000/' old.csv >earliest.csv
for name in old new newer earliest; do
  windows load $name.csv -o $name.dat || { echo "FAIL: load of $name.csv exited $?"; exit 1; }
done

# What in run/ isn't as a stop (or, with "swept", the next write) may leave it.
wrong() {  # TARGET_BYTES... [swept]
  local swept=no name ok file
  [ "${!#}" = swept ] && swept=yes
  [ -e run/Weapons.dat ] || echo "the target is gone"
  for file in run/*; do
    name=${file#run/}
    case $name in
      Weapons.dat)
        ok=no
        for bytes in "$@"; do [ "$bytes" != swept ] && cmp -s "$file" "$bytes" && ok=yes; done
        [ $ok = yes ] || echo "the target is neither file whole" ;;
      Weapons.dat.~1~) cmp -s "$file" earliest.dat || echo "the earlier backup changed" ;;
      Weapons.dat.~*~)
        cmp -s "$file" old.dat || { [ $swept = yes ] && cmp -s "$file" new.dat; } || echo "$name isn't an old file whole" ;;
      *.tmp | *.old) [ $swept = no ] || echo "$name is left" ;;
      *) echo "$name is left" ;;
    esac
  done
}

# Whether a backup of this run's, not the earlier one, holds the old file.
old_backed_up() {
  local file
  for file in run/Weapons.dat.~*~; do
    [ "$file" != "run/Weapons.dat.~1~" ] && cmp -s "$file" old.dat && return 0
  done
  return 1
}

states=0 violations=0
for ((k = 1; ; k++)); do
  rm -rf run && mkdir run && cp old.dat run/Weapons.dat && cp earliest.dat run/Weapons.dat.~1~
  (cd run && DATEDITOR_STOP_AT_CALL=$k "${runner[@]}" "$exe" load ../new.csv -o Weapons.dat --backup 2>/dev/null)
  status=$?
  [ $status = 0 ] && break
  [ $status = 77 ] || { fail "stopped before call $k: exit $status"; break; }
  states=$((states + 1))
  stopped=$(wrong old.dat new.dat)
  # A stop after the replace, before the backup took its number: the next
  # write gives it one.
  lost_backup=no
  if cmp -s run/Weapons.dat new.dat && ! old_backed_up; then lost_backup=yes; fi
  (cd run && "${runner[@]}" "$exe" load ../newer.csv -o Weapons.dat --backup 2>/dev/null) ||
    stopped+=" the next write exited $?"
  swept=$(wrong newer.dat swept)
  if [ $lost_backup = yes ] && ! old_backed_up; then swept+="the stopped write's backup was lost"; fi
  if [ -n "$stopped$swept" ]; then
    violations=$((violations + 1))
    fail "stopped before call $k: ${stopped//$'\n'/; }${swept:+; after the next write: ${swept//$'\n'/; }}"
  fi
done
[ $states -gt 10 ] || fail "only $states stops: the build doesn't stop at its calls"
echo "weapons-dat.exe stopped at each file call: $states states, $violations violations"
exit $failed
