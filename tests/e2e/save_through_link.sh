#!/bin/bash
# A save under Wine over a symbolic link to a Weapons.dat: the driver's
# save_through_link scenario saves over link.dat and checks target.dat; the
# link must still be the link afterwards.
#
#   save_through_link.sh SCRATCH_DIR EDITOR_EXE DRIVER_EXE EMULATOR...
set -uo pipefail
scratch=$1 editor=$2 driver=$3
shift 3
. "${DATEDITOR_WINE_ENV:?}"
rm -rf "$scratch" && mkdir -p "$scratch/linked" || exit 1
scratch=$(cd "$scratch" && pwd)
"$@" "$driver" fixture "$scratch/linked/target.dat" 2>/dev/null || { echo "FAIL save_through_link: no fixture" >&2; exit 1; }
ln -s target.dat "$scratch/linked/link.dat"
DATEDITOR_LINKED_FOLDER=$scratch/linked "$@" "$driver" save_through_link "$editor" "$scratch/run" || exit 1
[ "$(readlink "$scratch/linked/link.dat")" = target.dat ] ||
  { echo "FAIL save_through_link: link.dat is no longer the link to target.dat" >&2; exit 1; }
