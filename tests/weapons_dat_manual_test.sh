#!/usr/bin/env bash
# The man page and the completions made from the table of commands: the page
# renders without a warning, holds every command's help and every option, and
# its examples run; bash, zsh and fish each complete the commands, their
# options and the values of some; and cmake --install puts them all beside
# the program.
# Usage: weapons_dat_manual_test.sh WEAPONS_DAT MANUAL_TOOL MAN_PAGE COMPLETION BUILD_DIR SCRATCH_DIR GOLDEN_CSV
set -uo pipefail
tool=$1 manual=$2 page=$3 completion=$4 build=$5 dir=$6 golden=$7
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

# The synopsis shows every option of every command, as help COMMAND's
# usage line and OptionsOf give them.
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$dir/rendered")
for name in "${commands[@]}"; do
  line=$(grep -E "^ +weapons-dat $name( |$)" <<<"$synopsis")
  [ -n "$line" ] || { fail "no synopsis line for $name"; continue; }
  for option in $("$manual" options "$name"); do
    grep -qE -- "$option([^a-z-]|$)" <<<"$line" || fail "$name's synopsis lacks $option: $line"
  done
done
for section in "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -qx "$section" "$dir/rendered" || fail "no $section section"
done
grep -qF "WEAPONS_DAT_BACKUP=1" "$dir/rendered" || fail "ENVIRONMENT doesn't say WEAPONS_DAT_BACKUP"
# The examples run, one after another, in a folder holding the sample, each
# with the status the page gives it, on the page as they run.
mkdir -p "$dir/examples" && "$tool" load "$golden" -o "$dir/examples/Weapons.dat" 2>/dev/null ||
  fail "the sample can't be made"
examples=0
while IFS=$'\t' read -r want line; do
  examples=$((examples + 1))
  grep -qF -- "\$ $line" "$dir/rendered" || fail "the page doesn't show the example: $line"
  (cd "$dir/examples" && PATH="$(dirname "$tool"):$PATH" bash -c "$line") >"$dir/example.out" 2>&1
  status=$?
  [ "$status" -eq "$want" ] || fail "example exits $status, not $want: $line: $(cat "$dir/example.out")"
done < <("$manual" examples)
[ "$examples" -ge 4 ] || fail "only $examples examples"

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
completes "-o --textconv --sep --excel --raw-names --json --jsonl --force-text --backup --no-backup --help" weapons-dat dump -
completes "--dry-run" weapons-dat load W.csv --d
completes "" weapons-dat check W.dat -o
completes "" weapons-dat nosuch -
bash -c 'source "$1"; complete -p weapons-dat' _ "$completion" | grep -q -- '-F _weapons_dat' ||
  fail "the completion isn't registered for weapons-dat"

# The same lines completed in bash, zsh and fish: LINE (a space at its end
# begins an empty word), then the matches each shell gives, in any order
# ("=" for bash's). Bash quotes a match as typed; zsh leaves out the options
# that don't go with one given, and shows a value's last part; fish shows
# the whole word.
shell_cases='weapons-dat me|merge merge-driver|=|=
weapons-dat help me|merge merge-driver|=|=
weapons-dat dump --s|--sep|=|=
weapons-dat dump W.dat --sep |, \; tab|, ; tab|, ; tab
weapons-dat dump W.dat --sep=|, \; tab|, ; tab|--sep=, --sep=; --sep=tab
weapons-dat merge b.dat a.dat --prefer |earlier later|=|=
weapons-dat merge b.dat a.dat --take da|damage=|damage|damage=
weapons-dat merge b.dat a.dat --take=da|damage=|damage|--take=damage=
weapons-dat merge b.dat a.dat --drop a.dat:da|damage|damage|a.dat:damage
weapons-dat show W.dat --columns name,da|name,damage|damage|name,damage
weapons-dat show W.dat --columns=ro|row|=|--columns=row
weapons-dat edit W.dat --json --c|--clamp --csv|--clamp|--clamp --csv
weapons-dat check W.dat -|--json --help|=|=
weapons-dat dump -- --s||=|='
sorted() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort | tr '\n' ' '; }
# The words bash's completion gets for a line: split at spaces, = and : as
# words of their own (COMP_WORDBREAKS), an empty one after a last space.
bash_words() {
  local token rest
  words=()
  for token in $1; do
    while [ -n "$token" ]; do
      rest=${token#[=:]}
      if [ "$rest" != "$token" ]; then words+=("${token:0:1}"); token=$rest; continue; fi
      words+=("${token%%[=:]*}")
      token=${token:${#words[-1]}}
    done
  done
  [ "${1: -1}" = " " ] && words+=("")
}
mapfile -t cases <<<"$shell_cases"
lines=()
for c in "${cases[@]}"; do lines+=("${c%%|*}"); done
# bash
for c in "${cases[@]}"; do
  IFS='|' read -r line want _ <<<"$c"
  bash_words "$line"
  got=$(bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _weapons_dat; echo "${COMPREPLY[*]}"' \
        _ "$completion" "${words[@]}")
  [ "$(sorted "$got")" = "$(sorted "$want")" ] || fail "bash: $line<TAB>: got \"$got\", expected \"$want\""
done
# zsh, through a terminal of its own.
zsh_file=$(dirname "$completion")/_weapons-dat
if ! command -v zsh >/dev/null; then
  echo "SKIP: zsh is not installed (scripts/install-deps test installs it)"
else
  mkdir -p "$dir/zsh" && cp "$zsh_file" "$dir/zsh/" || fail "no $zsh_file"
  zsh -f "$(dirname "$0")/zsh_completion_drive.zsh" "$dir/zsh" "$dir/zsh.out" "${lines[@]}" || fail "zsh's run failed"
  mapfile -t got_lines <"$dir/zsh.out"
  for i in "${!cases[@]}"; do
    IFS='|' read -r line want zsh_want _ <<<"${cases[i]}"
    [ "$zsh_want" = "=" ] && zsh_want=$want
    got=${got_lines[i]%|}
    [ "$(sorted "$got")" = "$(sorted "$zsh_want")" ] || fail "zsh: $line<TAB>: got \"$got\", expected \"$zsh_want\""
  done
fi
# fish, which completes a line it is given.
fish_file=$(dirname "$completion")/weapons-dat.fish
if ! command -v fish >/dev/null; then
  echo "SKIP: fish is not installed (scripts/install-deps test installs it)"
else
  for c in "${cases[@]}"; do
    IFS='|' read -r line want _ fish_want <<<"$c"
    [ "$fish_want" = "=" ] && fish_want=$want
    got=$(HOME="$dir" fish -N -c 'source $argv[1]; complete -C $argv[2]' "$fish_file" "$line" | cut -f1 | tr '\n' ' ')
    [ "$(sorted "$got")" = "$(sorted "$fish_want")" ] || fail "fish: $line<TAB>: got \"$got\", expected \"$fish_want\""
  done
fi

# Installed under a prefix of its own.
cmake --install "$build" --prefix "$dir/prefix" >"$dir/install.log" 2>&1 || fail "cmake --install: $(cat "$dir/install.log")"
for file in bin/weapons-dat share/man/man1/weapons-dat.1 share/bash-completion/completions/weapons-dat \
  share/zsh/site-functions/_weapons-dat share/fish/vendor_completions.d/weapons-dat.fish; do
  [ -f "$dir/prefix/$file" ] || fail "cmake --install didn't install $file"
done
cmp -s "$page" "$dir/prefix/share/man/man1/weapons-dat.1" || fail "the installed man page isn't the one built"

[ "$failed" -eq 0 ] && echo "ok: ${#commands[@]} commands in the man page and the completions"
exit "$failed"
