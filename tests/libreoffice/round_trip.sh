#!/usr/bin/env bash
# A dump through LibreOffice Calc as users edit it: opened and saved back
# (a) with ';' and every text cell quoted, (b) sorted by damage, (c) with a
# name typed with accents, name_bytes as it was, (d) as Windows-1252; each
# loads to the expected image. (e) merge's report, opened with ',' and ';'
# both as separators, keeps every cell whole; (f) a two-line patch sheet
# saved with ';' as Windows-1252 changes two fields. One start of the office
# runs RoundTrip.xba for them all.
# Usage: round_trip.sh SCRATCH_DIR WEAPONS_DAT GOLDEN_CSV
# Exits 77 (skipped) without LibreOffice, and fails instead where
# DATEDITOR_STRICT=1 (as CI sets it).
set -uo pipefail
dir=$1 exe=$2 golden=$3
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v soffice >/dev/null; then
  echo "SKIP: no soffice: LibreOffice Calc (libreoffice-calc-nogui) is not installed"
  [ "${DATEDITOR_STRICT:-}" = 1 ] && { echo "FAIL: DATEDITOR_STRICT=1 allows no skip"; exit 1; }
  exit 77
fi
rm -rf "$dir" && mkdir -p "$dir/work" && cd "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A private profile: made by a first start, then given the macro (a first
# start would replace it).
office=(soffice --headless --norestore --nologo "-env:UserInstallation=file://$dir/profile")
timeout 120 "${office[@]}" --terminate_after_init 2>/dev/null
basic=profile/user/basic/Standard
[ -f $basic/script.xlb ] || { echo "FAIL: LibreOffice made no profile"; exit 1; }
cp "$here/RoundTrip.xba" $basic/ && sed -i 's/"Module1"/"RoundTrip"/' $basic/script.xlb
cp "$golden" work/dump.csv
# A report whose cells hold ',' and ';': a weapon renamed "Gun, D;21" and
# the two mods that both set row 5's ammo.
sed -e '5s/,Gun D21,/,"Gun, D;21",/' -e '5s/,[0-9A-F ]*$/,/' "$golden" >base.csv
sed -e '5s/,10524,/,1000,/' -e '7s/,14609,/,7,/' base.csv >balance.csv
sed -e '5s/,10524,/,1200,/' -e '7s/,14609,/,7,/' base.csv >heavy.csv
"$exe" merge base.csv balance.csv heavy.csv -o merged.csv --report work/report.csv --prefer later 2>/dev/null ||
  fail "merge for the report exited $?"
printf 'row,damage\n3,1000\n5,7\n' >work/patch.csv
start=$(date +%s%N)
timeout 180 "${office[@]}" "macro:///Standard.RoundTrip.Main(\"$dir/work\")" 2>/dev/null
echo "LibreOffice took $((($(date +%s%N) - start) / 1000000)) ms for the six saves"
[ ! -f work/error.txt ] || fail "$(cat work/error.txt)"

# The expected images: as saved, and with row 2's name "Épée" and its NUL
# over the stored bytes, the rest of name_bytes kept, as the editor renames.
"$exe" load "$golden" -o expected.dat || fail "load of the dump exited $?"
cp expected.dat accents.dat
printf '\xC9p\xE9e\0' | dd of=accents.dat bs=1 seek=$((4 + 51 * 2 + 4)) conv=notrunc 2>/dev/null
taken=$'row 2: name "\u00C9p\u00E9e" taken; name_bytes\' own text "Gun C14" was not used'

check() {  # check NAME EXPECTED.dat [NOTE]: loads work/NAME.csv
  "$exe" load "work/$1.csv" -o "$1-loaded.dat" 2>"$1.err" || fail "load of $1.csv exited $?: $(cat "$1.err")"
  cmp -s "$2" "$1-loaded.dat" || fail "$1.csv loads to another image: $("$exe" diff "$2" "$1-loaded.dat")"
  [ "$(cat "$1.err")" = "${3:-}" ] || fail "$1.csv: said \"$(cat "$1.err")\", expected \"${3:-}\""
}
grep -q '^"row";"id";"name";' work/semicolons.csv || fail "semicolons.csv has no quoted, ';' header: $(head -1 work/semicolons.csv)"
check semicolons expected.dat
[ "$(sed -n 2p work/sorted.csv | cut -d, -f1)" != 0 ] || fail "sorted.csv is still in row order"
check sorted expected.dat
check accents accents.dat "work/accents.csv:4: $taken"
grep -q $'\xC9p\xE9e' work/windows-1252.csv || fail "windows-1252.csv doesn't hold the name in Windows-1252"
check windows-1252 accents.dat "work/windows-1252.csv:4: not UTF-8, so the file is read as Windows-1252
work/windows-1252.csv:4: $taken"

expected=$'row\tweapon\tcolumn\tbase\tbalance.csv\theavy.csv\tresult\tfrom\tby
3\tGun, D;21\tdamage\t10524\t1000\t1200\t1200\theavy.csv\tprefer
5\tGun F35\tammo\t14609\t7\t7\t7\tbalance.csv;heavy.csv\tonly'
# Calc quotes every text cell it saves.
[ "$(tr -d '\r"' <work/report-cells.tsv)" = "$expected" ] ||
  fail "the report opened with ',' and ';' has other cells: $(cat work/report-cells.tsv)"
grep -q '^"\?row"\?;"\?damage' work/patch-1252.csv || fail "patch-1252.csv isn't ';'-separated: $(head -1 work/patch-1252.csv)"
"$exe" apply expected.dat work/patch-1252.csv -o patched.dat 2>patch.err || fail "apply of the patch sheet exited $?: $(cat patch.err)"
[ "$("$exe" diff expected.dat patched.dat)" = $'row 3 "Gun D21": damage 10524 -> 1000\nrow 5 "Gun F35": damage 15586 -> 7' ] ||
  fail "the patch sheet changed other fields: $("$exe" diff expected.dat patched.dat)"
[ $failed = 0 ] && echo "LibreOffice's six saves read as expected"
exit $failed
