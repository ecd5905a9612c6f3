#!/usr/bin/env bash
# weapons-dat.exe under Wine against the native weapons-dat, on a file the
# editor saved: dump to standard output and (twice, the second over the
# first) to a file, diff against an edited dump, load over an existing file
# and through a link, standard input and output, /?, and inputs too big to
# read all give the same bytes and exit statuses; so do loads of a CSV as
# spreadsheets save it (';', columns and lines in another order, an accented
# name, Windows-1252) and of a bad one, their messages, the dumps of the
# accented name with and without --raw-names, and diff --csv, apply and merge,
# clean and with a conflict, merge's report, and edit's preview, change set,
# result, mistakes, arithmetic and a condition matching nothing; a CSV on
# standard input to diff, apply, merge and edit; dump --sep and --excel, a
# change set for Excel, outputs' forms by their names, a text refused over a
# Weapons.dat, a patch sheet, and the JSON of dump, diff, check, edit, apply
# and merge, with load and apply reading it back; /? but for its paragraph on
# files, which speaks Windows' words. Messages are the native ones byte for
# byte but for the system's reasons, which Windows words its own way
# (system_words). Its help, every command's too, speaks of no FIFO, terminal
# or /dev/. Started with no arguments from a terminal, it doesn't wait for
# Enter. Names outside the ANSI code page, look-alike folders, refused
# targets, a closed pipe, a terminal, device names and backups said: see
# "Names".
# Usage: weapons_dat_matches_native.sh SCRATCH_DIR SAVED_DAT NATIVE_EXE WINDOWS_EXE RUNNER...
# where RUNNER... runs a Windows program under Wine.
set -uo pipefail
# E2E_PART in the environment (tables, commands or names) runs that part of
# the comparison alone; all, or none, every part.
part=${E2E_PART:-all}
runs() { [ "$part" = all ] || [ "$part" = "$1" ]; }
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

# The system's reasons that weapons-dat.exe says in Windows' words, each
# with the native words it stands for; all else in a message is compared
# byte for byte.
system_words=(
  'the file does not exist|No such file or directory'
  'the folder it is in does not exist|No such file or directory'
  'it is a folder, not a file|Is a directory'
  'access is denied|Permission denied'
  'another program is using the file: close it and try again|Permission denied'
  'the disk is full|No space left on device'
  'the name is too long|File name too long'
  'a console window|a terminal'
)
# The Windows build's messages on standard input, in the native words.
as_native() {
  local pair script=''
  for pair in "${system_words[@]}"; do script+="s/\\Q${pair%%|*}\\E/${pair#*|}/g;"; done
  tr -d '\r' | perl -pe "$script"
}
# The same bytes and status from both, standard output and error apart;
# messages end in CRLF on Windows.
same() {  # NAME ARGS...
  local name=$1 native_status windows_status
  shift
  "$native" "$@" >"$name.native.out" 2>"$name.native.err" <"${input:-/dev/null}"; native_status=$?
  windows "$@" >"$name.windows.out" 2>"$name.windows.err" <"${input:-/dev/null}"; windows_status=$?
  [ "$native_status" = "$windows_status" ] || fail "$name: exit $native_status natively, $windows_status on Windows"
  cmp -s "$name.native.out" "$name.windows.out" || fail "$name: standard output differs"
  as_native <"$name.windows.err" | cmp -s "$name.native.err" - || fail "$name: standard error differs"
}

# In a terminal that stays open, ARGS: what it showed, without the console's
# escapes, in OUT; its exit status.
terminal() {  # OUT ARGS...
  local out=$1 command status waiting
  shift
  printf -v command '%q ' "${runner[@]}" "$windows" "$@"
  # With $to_file, standard output goes there and standard error stays on
  # the terminal.
  [ -z "${to_file:-}" ] || command+=">$(printf %q "$to_file")"
  exec {open}< <(sleep 120)
  waiting=$!
  timeout 120 script -qec "$command" /dev/null >"$out.raw" <&$open; status=$?
  kill "$waiting" 2>/dev/null
  exec {open}<&-
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$out.raw" | tr -d '\r' >"$out"
  rm -f "$out.raw"
  return $status
}

# As same, the native build exiting STATUS.
expect() {  # STATUS NAME ARGS...
  local status=$1
  shift
  same "$@"
  "$native" "${@:2}" >/dev/null 2>&1 </dev/null
  [ $? = "$status" ] || fail "$1: the native build's exit status isn't $status"
}
input=saved.dat same stdin dump -
same stdout load edited.csv -o -
cmp -s native.dat stdout.windows.out || fail "load -o - gave other bytes than load -o FILE"

# Change sets and merges. Mod B changes row 1's damage; mod C row 0's, as the
# edit does, otherwise.
sed '3s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11001/' native.csv >mod-b.csv
sed '2s/^\(\([^,]*,\)\{6\}\)[0-9]*/\11200/' native.csv >mod-c.csv
"$native" diff --csv saved.dat edited.csv >changes.csv
[ "$(wc -l <changes.csv)" = 2 ] || fail "diff --csv of the edit isn't one change: $(cat changes.csv)"

# The comparison in three parts, each of which may run alone in a session of
# its own: tables (the help, big inputs, links, standard input, JSON, forms
# and spreadsheets), commands (change sets, merges and edits) and names.
if runs tables; then
# The help is the native build's but for its paragraph on files, which
# speaks of what Windows has where the native one speaks of POSIX's.
"$native" --help >help.native.out || fail "native --help exited $?"
windows '/?' >help.windows.out 2>help.windows.err || fail "/? exited $?"
[ -s help.windows.err ] && fail "/? wrote to standard error: $(cat help.windows.err)"
# FILE without its paragraph on files, or that paragraph alone on one line.
without_files() { awk '/^Each option is given once/ { skip = 1 } skip && /^$/ { skip = 0 } !skip' "$1"; }
files() { awk '/^Each option is given once/ { on = 1 } on && /^$/ { exit } on' "$1" | tr '\n' ' '; }
cmp -s <(without_files help.native.out) <(without_files help.windows.out) ||
  fail "/?: the help differs from the native one outside its paragraph on files"
windows_files=$(files help.windows.out)
[ -n "$windows_files" ] && [ "$windows_files" != "$(files help.native.out)" ] ||
  fail "/?: the paragraph on files is missing or the native one: $windows_files"
for word in FIFO root symbolic owner terminal '<(...)'; do
  grep -qwF -- "$word" <<<"$windows_files" && fail "/?: the paragraph on files speaks of $word: $windows_files"
done
# Nor does any of its help speak of what Windows lacks.
for command in "" $(sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' help.native.out); do
  if [ -z "$command" ]; then windows --help; else windows help "$command"; fi >help-command.out 2>&1 ||
    fail "help $command exited $?"
  lacking=$(grep -i -E 'fifo|<\(|terminal|/dev/' help-command.out)
  [ -z "$lacking" ] || fail "help $command speaks of what Windows lacks: $lacking"
done
rm -f help-command.out
same dump-help dump '/?'
# Sparse, past 4 GiB: a 32-bit length would make it 100 bytes.
cp saved.dat huge.dat && truncate -s $(((1 << 32) + 100)) huge.dat
same huge check huge.dat
grep -qx valid huge.windows.out || fail "check of a file over 4 GiB: $(cat huge.windows.out huge.windows.err)"
input=/dev/zero same endless check -
grep -q 'more than 1048576 bytes' endless.windows.err || fail "check - </dev/zero: $(cat endless.windows.err)"
rm -f huge.dat

# Through a link, the file it points to is replaced.
echo "an older file" >linked.dat && ln -s linked.dat link.dat
windows load edited.csv -o link.dat || fail "Windows load through a link exited $?"
[ -L link.dat ] && cmp -s native.dat linked.dat || fail "load through a link didn't replace the file it points to"

# No arguments in a terminal: the usage, at once, exit 2.
terminal terminal.out; status=$?
text=$(tr -d ' \n' <terminal.out)
[ "$status" = 2 ] && [[ $text == weapons-dat:nocommandgiven* ]] ||
  fail "with no arguments in a terminal: exit $status (124: it waited), '$text'"

fi

if runs commands; then
expect 1 diff-csv diff --csv saved.dat edited.csv
expect 0 diff-csv-equal diff --csv saved.dat native.csv
expect 0 apply apply saved.dat changes.csv -o -
expect 0 apply-again apply native.dat changes.csv -o -
expect 1 apply-conflict apply mod-c.csv changes.csv -o -
# The conflict decided by --force, and merge's by --take.
expect 0 apply-force apply mod-c.csv changes.csv -o - --force
expect 0 merge merge saved.dat edited.csv mod-b.csv -o -
expect 1 merge-conflict merge saved.dat edited.csv mod-b.csv mod-c.csv -o -
expect 0 merge-later merge saved.dat edited.csv mod-b.csv mod-c.csv -o - --prefer later
expect 0 merge-take merge saved.dat edited.csv mod-b.csv mod-c.csv -o - --take damage=mod-c.csv
cmp -s merge-later.native.out merge-take.native.out || fail "merge --take damage=mod-c.csv isn't --prefer later here"
expect 1 merge-report merge saved.dat edited.csv mod-b.csv mod-c.csv -o merged.dat --report -
[ -e merged.dat ] && fail "merge --report with a conflict wrote merged.dat"
grep -qx '0,[^,]*,damage,[0-9]*,1000,,1200,[0-9]*,base,' merge-report.native.out ||
  fail "merge --report: no line for the conflict: $(cat merge-report.native.out)"
# edit: a preview, a change set, a result, a clamp, and two mistakes.
expect 0 edit-preview edit saved.dat "damage*=1.2" "val0=10*1.15" --where "ammo >= 10 and row < 5"
expect 0 edit-csv edit saved.dat "damage*=1.2" "name='Laser'" --where "row == 1 or name like 'gun*'" --clamp --csv
expect 0 edit-out edit saved.dat "overheat=min(overheat, 500)" "range=ammo" "ammo=range" -o -
expect 0 edit-clamp edit saved.dat "damage*=100" "id=-2.5" --clamp -o -
expect 2 edit-range edit saved.dat "damage*=100" -o -
expect 2 edit-syntax edit saved.dat "damage*=1,2" -o -
expect 0 edit-ref edit edited.csv "damage=vanilla.damage" --ref vanilla=saved.dat --where "damage != vanilla.damage" -o -
expect 0 show show saved.dat --ref v=edited.csv --where "damage != v.damage or name like 'gun ?1*'" --columns damage,id
# edit's outcomes and messages a script branches on, and its arithmetic at
# the edges of its digits.
expect 1 edit-no-match edit saved.dat "damage=1" --where "row > 25" -o -
expect 2 edit-slip edit saved.dat "dammage=1"
expect 2 edit-caption edit saved.dat "dmg=1"
expect 2 edit-exponent edit saved.dat "damage=12e3"
expect 2 edit-like-escape edit saved.dat "damage=1" --where "name like 'a\\b'"
expect 0 edit-digits edit saved.dat "damage=996.899999999*5" "range=0.4999999999999" "ammo=1000000000001-1000000000000" \
  "unkn0=0.4999999999995*1" "unkn1=1234.49999995*1" "name='O''Brien'" --where "name like 'gun\\*' or row == 0" -o -
[ -s edit-preview.native.out ] || fail "edit's preview is empty: $(cat edit-preview.native.err)"
grep -q '^ *\^$' edit-syntax.native.err || fail "edit's mistake isn't pointed at: $(cat edit-syntax.native.err)"
fi

if runs tables; then
# A CSV on standard input, told by its bytes, for each command that reads a table.
input=edited.csv same diff-stdin-csv diff saved.dat -
input=edited.csv same apply-stdin-csv apply - changes.csv -o -
input=edited.csv same merge-stdin-csv merge saved.dat - mod-b.csv -o -
input=edited.csv same edit-stdin-csv edit - "damage+=1" --where "row < 2"
cmp -s diff-stdin-csv.native.out windows.diff || fail "diff of a CSV on standard input: $(cat diff-stdin-csv.native.err)"
for name in apply-stdin-csv merge-stdin-csv edit-stdin-csv; do
  [ -s $name.native.out ] || fail "$name wrote nothing: $(cat $name.native.err)"
done
# JSON for scripts: the same bytes from both, read back on standard input by
# its first character.
expect 0 dump-json dump saved.dat --json
expect 1 diff-json diff --json saved.dat edited.csv
expect 0 check-json check --json saved.dat
expect 0 edit-json edit saved.dat "damage*=1.2" "name='Laser'" --where "row == 1 or name like 'gun*'" --clamp --json
expect 1 merge-json merge saved.dat edited.csv mod-b.csv mod-c.csv -o merged.dat --json
python3 -c 'import json, sys; [json.load(open(f)) for f in sys.argv[1:]]' {dump,diff,check,edit,merge}-json.native.out ||
  fail "a --json output isn't JSON"
grep -q '"to": 1000' diff-json.native.out || fail "diff --json: $(cat diff-json.native.out)"
# edit's JSON change set is its CSV one of the same run, the renames in
# column name as texts.
"$native" edit saved.dat "damage*=1.2" "name='Laser'" --where "row == 1 or name like 'gun*'" --clamp --csv \
  >edit-csv.native.out 2>/dev/null
python3 - edit-json.windows.out edit-csv.native.out <<'CHECK' || fail "edit --json isn't edit --csv: $(cat edit-json.windows.out)"
import csv, json, sys
changes = json.load(open(sys.argv[1], encoding="utf-8"))["changes"]
lines = list(csv.DictReader(open(sys.argv[2], encoding="utf-8", newline="")))
text = ("weapon", "column")
as_json = [{k: v if k in text or (line["column"].startswith("name") and k in ("from", "to")) else int(v)
            for k, v in line.items()} for line in lines]
sys.exit(changes != as_json or not any(c["column"] == "name" and c["to"] == "Laser" for c in changes))
CHECK
input=dump-json.native.out same load-json load - -o -
"$native" load native.csv -o native-saved.dat
cmp -s native-saved.dat load-json.windows.out || fail "load of dump --json on standard input isn't load of the dump"
input=diff-json.native.out same apply-json apply saved.dat - -o -
cmp -s native.dat apply-json.windows.out || fail "apply of diff --json on standard input isn't the edit"
# Row 2 renamed in name alone, in JSON and in a CSV: name_bytes gives only
# the tail, so both load to the same bytes and say so alike.
python3 -c 'import json, sys; d = json.load(sys.stdin); d["weapons"][2]["name"] = "Épée"; json.dump(d, sys.stdout)' \
  <dump-json.native.out >rename.json
sed '4s/^\([^,]*,[^,]*,\)[^,]*/\1Épée/' native.csv >rename.csv
input=rename.json same load-json-rename load - -o -
"$native" load rename.csv -o native-rename.dat 2>rename.err
cmp -s native-rename.dat load-json-rename.windows.out || fail "a rename in JSON's name loads otherwise than in a CSV's"
note="name \"Épée\" taken; name_bytes' own text \"[^\"]*\" was not used"
tr -d '\r' <load-json-rename.windows.err | grep -qx "standard input: weapon 2: $note" &&
  grep -qx "rename.csv:4: row 2: $note" rename.err ||
  fail "the rename in JSON's name isn't said as in a CSV's: $(cat load-json-rename.windows.err rename.err)"
rm -f native-saved.dat rename.json rename.csv native-rename.dat rename.err

# Written over an older file, a Weapons.dat and a CSV by the name.
for out in apply.dat merge.csv edit.dat; do
  args=(apply saved.dat changes.csv)
  [ "$out" = merge.csv ] && args=(merge saved.dat edited.csv mod-b.csv)
  [ "$out" = edit.dat ] && args=(edit saved.dat "damage*=1.2" --where "row < 3")
  "$native" "${args[@]}" -o "native-$out" || fail "native ${args[*]} -o $out exited $?"
  echo "an older file" >"windows-$out"
  windows "${args[@]}" -o "windows-$out" || fail "Windows ${args[*]} -o $out exited $?"
  cmp -s "native-$out" "windows-$out" || fail "${args[*]} -o $out: the written files differ"
done
# Each output's form by its name in any case, and a text over a Weapons.dat
# refused, the file kept, as natively; with --force-text written.
for out in out.JSON out.jsonl out.Csv; do
  "$native" dump saved.dat -o "native-$out" || fail "native dump -o $out exited $?"
  windows dump saved.dat -o "windows-$out" || fail "Windows dump -o $out exited $?"
  cmp -s "native-$out" "windows-$out" || fail "dump -o $out: the written files differ"
done
cp saved.dat kept.dat
expect 2 text-over-dat dump saved.dat --json -o kept.dat
cmp -s saved.dat kept.dat || fail "dump --json -o kept.dat wrote over a Weapons.dat"
grep -q 'kept.dat is a Weapons.dat' text-over-dat.windows.err || fail "not refused: $(cat text-over-dat.windows.err)"
windows dump saved.dat --json -o kept.dat --force-text || fail "dump --json -o kept.dat --force-text exited $?"
cmp -s dump-json.native.out kept.dat || fail "dump --json -o kept.dat --force-text didn't write the JSON"
rm -f kept.dat native-out.* windows-out.*
expect 1 diff-excel diff --csv --excel saved.dat edited.csv
[ "$(head -c 2 diff-excel.windows.out | od -An -tx1 | tr -d ' ')" = fffe ] ||
  fail "diff --csv --excel doesn't start with UTF-16's byte-order mark"
# Dumps for spreadsheets, UTF-16 for Excel among them, and a patch sheet of
# the edit's one cell, with a cell left empty.
expect 0 dump-semicolons dump saved.dat --sep ";"
expect 0 dump-excel dump saved.dat --excel -o -
[ "$(head -c 2 dump-excel.windows.out | od -An -tx1 | tr -d ' ')" = fffe ] ||
  fail "dump --excel doesn't start with UTF-16's byte-order mark"
printf 'row;damage\r\n0;1000\r\n1;\r\n' >sheet.csv
expect 0 apply-sheet apply saved.dat sheet.csv -o -
cmp -s native.dat apply-sheet.windows.out || fail "the patch sheet applied gives other bytes than the edit loaded"


mkdir cases
grep -q '"' native.csv && fail "the saved file's dump has quotes, which the cases below don't split"
# Row 2 named "Épée" in name alone (name_bytes, which names the old name,
# is kept, and load says so), lines reversed, a notes column, ';' between
# fields.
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
for case in spreadsheet windows-1252; do
  grep -q "row 2: name \"Épée\" taken; name_bytes' own text \"" cases/windows-$case.err ||
    fail "$case.csv: the rename in name isn't said: $(cat cases/windows-$case.err)"
done
for raw in "" --raw-names; do
  "$native" dump cases/native-spreadsheet.dat $raw >cases/native-dump.csv || fail "native dump $raw exited $?"
  windows dump cases/native-spreadsheet.dat $raw >cases/windows-dump.csv || fail "Windows dump $raw exited $?"
  cmp cases/native-dump.csv cases/windows-dump.csv || fail "the dumps $raw of the accented name differ"
done

fi

if runs names; then
# Names outside the ANSI code page: a Cyrillic file written, read and named
# in messages; of two look-alike folders only the one typed is written. A
# folder, a read-only file and a link that leads nowhere are refused as
# natively; a pipe its reader closed ends the run quietly with SIGPIPE's
# status; in a terminal an accented name shows as itself and a Weapons.dat
# isn't written there. --backup and --dry-run in a folder of such names.
mkdir names && cd names || exit 1
# Row 1 renamed, its name_bytes emptied: the name, then zeros.
sed '3s/^\([^,]*,[^,]*,\)[^,]*/\1Épée €uro/; 3s/[^,]*$//' ../native.csv >epee.csv
windows load ../edited.csv -o Оружие.dat || fail "load -o Оружие.dat exited $?"
cmp -s ../native.dat Оружие.dat || fail "Оружие.dat doesn't hold what the native load writes"
same cyrillic-dump dump Оружие.dat
same cyrillic-diff diff Оружие.dat ../native.csv
same cyrillic-missing dump Нет.dat
grep -q 'cannot read Нет.dat' cyrillic-missing.windows.err || fail "not named: $(cat cyrillic-missing.windows.err)"
mkdir Łukasz Lukasz
cp ../saved.dat Łukasz/Weapons.dat && cp ../saved.dat Lukasz/Weapons.dat
windows load ../edited.csv -o Łukasz/Weapons.dat || fail "load -o Łukasz/Weapons.dat exited $?"
cmp -s ../native.dat Łukasz/Weapons.dat || fail "Łukasz/Weapons.dat wasn't written"
cmp -s ../saved.dat Lukasz/Weapons.dat || fail "the look-alike Lukasz/Weapons.dat was changed"
same look-alike-diff diff Łukasz/Weapons.dat Lukasz/Weapons.dat
mkdir folder
cp ../saved.dat locked.dat && chmod 444 locked.dat
same read-folder check folder
same write-folder load ../edited.csv -o folder
same write-locked load ../edited.csv -o locked.dat
cmp -s ../saved.dat locked.dat || fail "the read-only locked.dat was changed"
grep -q 'read-only' write-locked.windows.err || fail "locked.dat: $(cat write-locked.windows.err)"
# A link that leads nowhere is refused and stays a link. Windows can't always
# say where a dangling one points, so only its loop is word for word native.
ln -s missing.dat dangling.dat && ln -s loop-b.dat loop-a.dat && ln -s loop-a.dat loop-b.dat
same write-loop load ../edited.csv -o loop-a.dat
windows load ../edited.csv -o dangling.dat 2>dangling.err; status=$?
[ $status = 2 ] && [ -L dangling.dat ] && [ ! -e missing.dat ] &&
  [ "$(tr -d '\r' <dangling.err)" = "weapons-dat: cannot write dangling.dat: a symbolic link that leads nowhere" ] ||
  fail "load -o a dangling link: exit $status, $(cat dangling.err)"
[ -L loop-a.dat ] && [ -L loop-b.dat ] && grep -q 'in a loop' write-loop.windows.err ||
  fail "load -o a link loop: $(cat write-loop.windows.err)"
cp ../saved.dat own.dat
same own-input dump own.dat -o own.dat
cmp -s ../saved.dat own.dat || fail "dump -o its own input changed own.dat"
grep -q 'it is the input' own-input.windows.err || fail "own.dat: $(cat own-input.windows.err)"
# A write never lands on a file the run read: a change set named as -o, a
# mod as --report (on Windows through another letter case too), as natively.
cp ../changes.csv changes.csv && cp ../saved.dat mod.dat
same apply-over-changes apply own.dat changes.csv -o changes.csv
cmp -s ../changes.csv changes.csv || fail "apply -o its change set changed changes.csv"
same report-over-mod merge own.dat mod.dat -o merged.dat --report mod.dat
windows merge own.dat mod.dat -o merged.dat --report MOD.DAT 2>report-case.err; status=$?
[ $status = 2 ] && cmp -s ../saved.dat mod.dat && [ ! -e merged.dat ] && grep -q 'it is the input' report-case.err ||
  fail "merge --report onto a mod in another case: exit $status, $(cat report-case.err)"
# Names of files yet to be made: through a folder link one file for both
# builds; in another letter case one file on Windows alone, which compares
# names so.
mkdir made && ln -s made made-link
same report-through-link merge own.dat mod.dat -o made/merged.dat --report made-link/merged.dat
grep -q 'name one file' report-through-link.windows.err ||
  fail "-o and --report through a folder link: $(cat report-through-link.windows.err)"
windows merge own.dat mod.dat -o made/merged.dat --report made/MERGED.DAT 2>report-new-case.err; status=$?
[ $status = 2 ] && grep -q 'name one file' report-new-case.err && [ -z "$(ls made)" ] ||
  fail "-o and --report of a new file in another case: exit $status, $(cat report-new-case.err)"
same merge-bare merge
same apply-bare apply own.dat
# The long form of a name ending in a dot names that file, not its undotted
# sibling, which Win32 would make of it if the form were dropped.
cp ../saved.dat 'W.dat.' && cp ../saved.dat W.dat
long="\\\\?\\Z:$(pwd | tr / '\\\\')\\W.dat."
windows edit "$long" damage=1 -o "$long" 2>dotted.err || fail "edit of a name ending in a dot: $(cat dotted.err)"
cmp -s ../saved.dat W.dat || fail "edit of W.dat. in its long form wrote its sibling W.dat"
cmp -s ../saved.dat 'W.dat.' && fail "edit of W.dat. in its long form left it as it was"
# Backups and dry runs in a folder and of a file named outside the ANSI code
# page: the old file kept as .~1~ with its time, then .~2~; a dry run lists
# what the write would change as natively and leaves the folder as it was,
# and one into a folder that isn't there fails as natively.
mkdir 'Мод тест' && cp -p ../saved.dat 'Мод тест/Оружие.dat' && cp ../edited.csv 'Мод тест/правки.csv'
windows load ../edited.csv -o 'Мод тест/Оружие.dat' --backup 2>backup-1.err ||
  fail "load --backup into Мод тест exited $?"
windows edit 'Мод тест/Оружие.dat' damage=7 --where 'row < 2' -o 'Мод тест/Оружие.dat' --backup 2>backup-2.err ||
  fail "edit --backup in Мод тест exited $?"
# Each says the backup it kept, by the name written.
for n in 1 2; do
  tr -d '\r' <backup-$n.err | grep -qx "weapons-dat: kept the old Мод тест/Оружие.dat as Мод тест/Оружие.dat.~$n~" ||
    fail "the backup .~$n~ isn't said: $(cat backup-$n.err)"
done
rm -f backup-[12].err
cmp -s ../saved.dat 'Мод тест/Оружие.dat.~1~' && cmp -s ../native.dat 'Мод тест/Оружие.dat.~2~' &&
  [ "$(stat -c %Y 'Мод тест/Оружие.dat.~1~')" = "$(stat -c %Y ../saved.dat)" ] ||
  fail "the backups in Мод тест aren't the old files: $(ls -l 'Мод тест')"
folder() { ls -l --time-style=full-iso 'Мод тест' && md5sum 'Мод тест'/*; }
before=$(folder)
same dry-cyrillic edit 'Мод тест/Оружие.dat' damage=9 --where 'row < 2' -o 'Мод тест/Оружие.dat' --dry-run
same dry-cyrillic-new load ../edited.csv -o 'Мод тест/Новый.dat' --dry-run
same dry-cyrillic-input load 'Мод тест/правки.csv' -o 'Мод тест/правки.csv' --dry-run
same dry-missing-folder load ../edited.csv -o 'Нет/Оружие.dat' --dry-run
[ "$before" = "$(folder)" ] || fail "a dry run changed Мод тест: $(folder)"
[ "$(wc -l <dry-cyrillic.windows.out)" = 2 ] || fail "edit --dry-run in Мод тест: $(cat dry-cyrillic.windows.out)"
grep -q 'the folder it is in does not exist' dry-missing-folder.windows.err ||
  fail "a dry run into a missing folder: $(cat dry-missing-folder.windows.err)"
# A name Windows refuses: the dry run asks the system, and so refuses it as
# the write does, in its words.
windows load ../edited.csv -o 'Мод тест/a<b.dat' --dry-run 2>dry-no-name.err; dry_status=$?
windows load ../edited.csv -o 'Мод тест/a<b.dat' 2>no-name.err; status=$?
[ "$dry_status.$status" = 2.2 ] && [ -s no-name.err ] && cmp -s dry-no-name.err no-name.err ||
  fail "a name Windows refuses: exit $dry_status dry, $status not, $(cat dry-no-name.err no-name.err)"
grep -q 'it is the input' dry-cyrillic-input.windows.err ||
  fail "a dry run onto an input: $(cat dry-cyrillic-input.windows.err)"
for build in native windows; do
  if [ $build = native ]; then "$native" dump ../saved.dat; else windows dump ../saved.dat; fi 2>"closed.$build.err" |
    (exec <&-; sleep 2)
  status=${PIPESTATUS[0]}
  [ "$status" = 141 ] && [ ! -s "closed.$build.err" ] ||
    fail "$build dump into a closed pipe: exit $status, $(cat "closed.$build.err")"
done
terminal shown.txt diff ../native.csv epee.csv
grep -qF '"Gun B7" -> "Épée €uro"' shown.txt || fail "the accented name in a terminal: $(cat shown.txt)"
terminal missing.txt dump Épée.dat
grep -qF 'cannot read Épée.dat' missing.txt || fail "the accented path in a terminal: $(cat missing.txt)"
terminal refused.txt load ../edited.csv -o -; status=$?
[ $status = 2 ] && grep -q 'standard output is a console window' refused.txt ||
  fail "a Weapons.dat to a terminal: exit $status, $(cat refused.txt)"
same epee-diff diff ../native.csv epee.csv  # into a file, UTF-8 as natively
# Standard output in a file while standard error stays on the terminal: the
# Weapons.dat goes to the file, told by standard output's own handle.
to_file=$PWD/redirected.dat terminal redirected.txt load ../edited.csv -o -; status=$?
[ $status = 0 ] && cmp -s ../native.dat redirected.dat ||
  fail "load -o - into a file from a terminal: exit $status, $(cat redirected.txt)"
# A device's name as -o or --report is refused, naming it, for a table and
# a text alike, and nothing reaches it: the console shows the refusal alone.
# The prefix's serial and printer ports lead to FIFOs here meanwhile, never
# to the machine's devices; NUL stays a sink.
prefix=$(. "${DATEDITOR_WINE_ENV:?}" && echo "$WINEPREFIX")
mkdir ../ports
ports=()
for n in 1 2 3 4 5 6 7 8 9; do ports+=(com$n lpt$n); done
for port in "${ports[@]}"; do
  mkfifo "../ports/$port"
  [ -L "$prefix/dosdevices/$port" ] && mv "$prefix/dosdevices/$port" "../ports/$port.was"
  ln -s "$PWD/../ports/$port" "$prefix/dosdevices/$port"
done
refused() {  # DEVICE WHAT NAME ARGS...
  local device=$1 what=$2 name=$3 status
  shift 3
  timeout 60 "${runner[@]}" "$windows" "$@" >device.out 2>device.err; status=$?
  [ $status = 2 ] && [ ! -s device.out ] &&
    [ "$(tr -d '\r' <device.err)" = "weapons-dat: cannot write $name: a device ($what), not a file; give a file name, or - with a redirect (> FILE)" ] ||
    fail "$* onto the device $device: exit $status, $(cat device.err)"
}
while read -r name what; do
  refused "$name" "$what" "$name" load ../edited.csv -o "$name"
  refused "$name" "$what" "$name" dump ../saved.dat -o "$name"
done <<'DEVICES'
CON the console
con.csv the console
CONOUT$ the console
conin$ the console
\\.\CON the console
PRN the printer
Aux.txt a serial port
COM1 a serial port
com9.dat a serial port
LPT1 a printer port
lpt9 a printer port
DEVICES
refused CON.csv "the console" CON.csv merge ../saved.dat ../edited.csv -o merged.dat --report CON.csv
rm -f merged.dat
for port in "${ports[@]}"; do
  rm -f "$prefix/dosdevices/$port"
  [ ! -L "../ports/$port.was" ] || mv "../ports/$port.was" "$prefix/dosdevices/$port"
done
rm -rf ../ports device.out device.err
terminal console.txt load ../edited.csv -o CON; status=$?
[ $status = 2 ] && grep -q 'cannot write CON: a device (the console)' console.txt && ! grep -q 'Gun' console.txt ||
  fail "load -o CON in a console: exit $status, $(cat console.txt)"
windows load ../edited.csv -o NUL || fail "load -o NUL exited $?"
cd ..
fi

leftovers=$(ls | grep -v -E '^(saved\.dat|native\.(csv|diff|dat)|windows(-o)?\.(csv|diff|dat)|(edited|mod-[bc]|changes|sheet)\.csv|(native|windows)-(apply\.dat|merge\.csv|edit\.dat)|link(ed)?\.dat|terminal\.out|[a-z-]+\.(native|windows)\.(out|err)|cases|names)$')
[ -z "$leftovers" ] || fail "files left behind: $leftovers"

[ $failed = 0 ] && echo "weapons-dat under Wine matches the native build: $(cat native.diff); diff --csv, apply, merge"
exit $failed
