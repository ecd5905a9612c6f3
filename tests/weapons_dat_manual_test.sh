#!/usr/bin/env bash
# The man page and the bash completion made from the table of commands: the
# page renders without a warning and holds every command's help, completion
# offers the commands and each one's options, and cmake --install puts both
# beside the program.
# Usage: weapons_dat_manual_test.sh WEAPONS_DAT MANUAL_TOOL MAN_PAGE COMPLETION BUILD_DIR SCRATCH_DIR
set -uo pipefail
tool=$1 manual=$2 page=$3 completion=$4 build=$5 dir=$6
command -v man >/dev/null || { echo "FAIL: man is not installed (scripts/install-deps test installs man-db)"; exit 1; }
rm -rf "$dir" && mkdir -p "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

MANWIDTH=80 man --warnings -l "$page" >"$dir/rendered" 2>"$dir/warnings"
status=$?
[ "$status" -eq 0 ] || fail "man -l exits $status"
[ -s "$dir/warnings" ] && fail "man --warnings says: $(cat "$dir/warnings")"
mapfile -t commands < <("$manual" commands)
[ "${#commands[@]}" -ge 8 ] || fail "only ${#commands[@]} commands: ${commands[*]}"
# Each command a section with its usage line and its help's first words, as
# help COMMAND says them (the page fills the rest of the text).
for name in "${commands[@]}"; do
  grep -qxF "   $name" "$dir/rendered" || fail "no section for $name"
  usage=$("$tool" help "$name" | head -1)
  grep -qF -- "       $usage" "$dir/rendered" || fail "no usage line for $name: $usage"
  first=$("$tool" help "$name" | sed -n 3p | cut -d' ' -f1-4)
  grep -qF -- "$first" "$dir/rendered" || fail "$name's help isn't there: $first"
done
# And the summary of --help.
while IFS= read -r line; do
  grep -qF -- "$line" "$dir/rendered" || fail "--help's line isn't there: $line"
done < <("$tool" --help | grep '^  ')

# Completion, as bash calls it on TAB: the words so far and the one begun.
completes() {
  local want=$1
  shift
  got=$(bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _weapons_dat; echo "${COMPREPLY[*]}"' \
        _ "$completion" "$@")
  [ "$got" = "$want" ] || fail "weapons-dat ${*:2}<TAB>: got \"$got\", expected \"$want\""
}
completes "merge merge-driver" weapons-dat me
completes "dump diff" weapons-dat d
completes "--help" weapons-dat --h
completes "merge merge-driver" weapons-dat help me
completes "--prefer" weapons-dat merge --p
completes "--where" weapons-dat edit W.dat --w
completes "--columns --csv" weapons-dat show W.dat --c
completes "--ref --raw-names" weapons-dat show W.dat --r
completes "-o --textconv --sep --excel --raw-names --json --force --backup --no-backup --help" weapons-dat dump -
completes "--dry-run" weapons-dat load W.csv --d
completes "" weapons-dat check W.dat -o
completes "" weapons-dat nosuch -
bash -c 'source "$1"; complete -p weapons-dat' _ "$completion" | grep -q -- '-F _weapons_dat' ||
  fail "the completion isn't registered for weapons-dat"

# Installed under a prefix of its own.
cmake --install "$build" --prefix "$dir/prefix" >"$dir/install.log" 2>&1 || fail "cmake --install: $(cat "$dir/install.log")"
for file in bin/weapons-dat share/man/man1/weapons-dat.1 share/bash-completion/completions/weapons-dat; do
  [ -f "$dir/prefix/$file" ] || fail "cmake --install didn't install $file"
done
cmp -s "$page" "$dir/prefix/share/man/man1/weapons-dat.1" || fail "the installed man page isn't the one built"

[ "$failed" -eq 0 ] && echo "ok: ${#commands[@]} commands in the man page and the completion"
exit "$failed"
