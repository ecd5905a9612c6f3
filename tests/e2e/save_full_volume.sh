#!/bin/bash
# A save onto a full volume under Wine. A tiny tmpfs, mounted here for this
# run only and mapped as a drive of the session's prefix, gets a Weapons.dat
# and is then filled up; the driver's save_full_volume scenario saves over
# that file. Mounting needs root: without it, or where the mount fails, the
# test is skipped (exit 77) with the reason, and fails instead where
# DATEDITOR_STRICT=1 (as CI sets it).
#
#   save_full_volume.sh SCRATCH_DIR EDITOR_EXE DRIVER_EXE EMULATOR...
set -uo pipefail
scratch=$1 editor=$2 driver=$3
shift 3

skip() {
  echo "save_full_volume: $*" >&2
  if [ "${DATEDITOR_STRICT:-}" = 1 ]; then
    echo "FAIL save_full_volume: not run, and DATEDITOR_STRICT=1 allows no skip" >&2
    exit 1
  fi
  exit 77
}

[ "$(id -u)" = 0 ] || skip "skipped: mounting a tmpfs needs root"
. "${DATEDITOR_WINE_ENV:?}"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
# A run killed before its clean-up left its volume mounted here.
awk -v under="$scratch/" 'index($2, under) == 1 { print $2 }' /proc/mounts |
  while read -r stale; do umount "$stale" 2>/dev/null || umount -l "$stale"; done

volume=$(mktemp -d "$scratch/volume.XXXXXX")
drive=""
cleanup() {
  [ -z "$drive" ] || rm -f "$WINEPREFIX/dosdevices/$drive"
  if mountpoint -q "$volume"; then umount "$volume" 2>/dev/null || umount -l "$volume"; fi
  rmdir "$volume"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mount -t tmpfs -o size=64k,mode=0755 tmpfs "$volume" 2>"$scratch/mount.err" ||
  skip "skipped: cannot mount a tmpfs: $(cat "$scratch/mount.err")"
for letter in q r s t u v w x y; do
  if ln -s "$volume" "$WINEPREFIX/dosdevices/$letter:" 2>/dev/null; then drive=$letter:; break; fi
done
[ -n "$drive" ] || { echo "FAIL save_full_volume: no free drive letter in $WINEPREFIX" >&2; exit 1; }

"$@" "$driver" fixture "$volume/Weapons.dat" 2>/dev/null || { echo "FAIL save_full_volume: no fixture" >&2; exit 1; }
dd if=/dev/zero of="$volume/filler" bs=1k 2>/dev/null
# Under the test's own timeout, so that the clean-up always runs.
DATEDITOR_FULL_VOLUME=$drive timeout 240 "$@" "$driver" save_full_volume "$editor" "$scratch/run"
