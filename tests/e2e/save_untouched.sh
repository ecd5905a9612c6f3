#!/bin/bash
# Open then Save of an untouched file under three code pages: the driver's
# save_untouched scenario runs once in each locale that gives the editor
# one of them, 1252, 1251 and 932, as Wine takes its code page from the
# locale. A locale the machine lacks is made here once, into the scratch
# folder, which LOCPATH then names.
#
#   save_untouched.sh SCRATCH_DIR EDITOR_EXE DRIVER_EXE EMULATOR...
set -uo pipefail
scratch=$1 editor=$2 driver=$3
shift 3

mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
locales=$scratch/locales
mkdir -p "$locales"
for locale in ru_RU ja_JP; do
  locale -a 2>/dev/null | grep -qix "$locale.utf-\?8" && continue
  [ -d "$locales/$locale.UTF-8" ] && continue
  localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8.tmp" >"$scratch/localedef.log" 2>&1 ||
    { echo "FAIL save_untouched: localedef of $locale.UTF-8 failed: $(tail -n 3 "$scratch/localedef.log")" >&2; exit 1; }
  mv "$locales/$locale.UTF-8.tmp" "$locales/$locale.UTF-8"
done

# LOCPATH only where a locale was made: glibc then looks nowhere else.
failed=0
for run in 1252:C.UTF-8 1251:ru_RU.UTF-8 932:ja_JP.UTF-8; do
  code_page=${run%%:*} locale=${run#*:}
  where=()
  [ ! -d "$locales/$locale" ] || where=(LOCPATH="$locales")
  env "${where[@]}" DATEDITOR_CODE_PAGE="$code_page" LC_ALL="$locale" LANG="$locale" \
    "$@" "$driver" save_untouched "$editor" "$scratch/run-$code_page" || failed=1
done
exit $failed
