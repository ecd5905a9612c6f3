#!/usr/bin/env bash
# Real git with docs/weapons-dat.md's .gitattributes and configuration:
# branches that edit different weapons merge clean, one that edits a field
# another edits conflicts naming the field with everything else merged, and
# git diff and git log -p show CSV lines.
# The Windows README.txt names the same lines for weapons-dat.exe.
# Usage: weapons_dat_git_test.sh WEAPONS_DAT REFERENCE_MD WINDOWS_README GOLDEN_CSV SCRATCH_DIR
set -uo pipefail
tool=$1 readme=$2 windows_readme=$3 golden=$4 dir=$5
command -v git >/dev/null || { echo "FAIL: git is not installed (scripts/install-deps installs it)"; exit 1; }
rm -rf "$dir" && mkdir -p "$dir/bin" "$dir/repo" || exit 1
ln -s "$tool" "$dir/bin/weapons-dat"
export PATH="$dir/bin:$PATH" HOME="$dir" GIT_CONFIG_NOSYSTEM=1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The fenced block of `kind` in the reference's git section.
readme_block() {
  awk -v kind="$1" '/^## /{in_section = ($0 == "## Weapons.dat under git")}
    in_section && /^```/{if (in_block) exit; if ($0 == "```" kind) {in_block = 1; next}}
    in_block' "$readme"
}
attributes=$(readme_block gitattributes) config=$(readme_block sh)
[ -n "$attributes" ] && [ -n "$config" ] || { echo "FAIL: the git section of $readme lacks its blocks"; exit 1; }
while IFS= read -r line; do
  grep -qxF "  ${line//\"weapons-dat /\"weapons-dat.exe }" "$windows_readme" || fail "$windows_readme lacks: $line"
done <<<"$attributes"$'\n'"$config"

# Table `name`.dat from the golden CSV with each sed expression applied.
table() {
  local name=$1; shift
  sed -e "" "$@" "$golden" >"$dir/$name.csv" && weapons-dat load "$dir/$name.csv" -o "$dir/$name.dat" ||
    { echo "FAIL: making $name"; exit 1; }
}
# Row 3 "Gun D21": damage 10524; row 5 "Gun F35": ammo 14609; row 7: ammo.
damage_a=(-e '5s/,10524,/,1000,/') damage_c=(-e '5s/,10524,/,1200,/')
ammo_b=(-e '7s/,14609,/,7,/') row7_c=(-e "9s/^\(\([^,]*,\)\{4\}\)[0-9]*/\\15/")
table base
table a "${damage_a[@]}"
table b "${ammo_b[@]}"
table c "${damage_c[@]}" "${row7_c[@]}"
table ab "${damage_a[@]}" "${ammo_b[@]}"
table abc "${damage_a[@]}" "${ammo_b[@]}" "${row7_c[@]}"
cmp -s "$dir/c.dat" "$dir/base.dat" && fail "c's edits changed nothing"

cd "$dir/repo" || exit 1
git init -q -b main . && git config user.name Modder && git config user.email modder@example.com
eval "$config" || fail "the git config lines of $readme failed"
printf '%s\n' "$attributes" >.gitattributes
cp "$dir/base.dat" Weapons.dat
printf 'not a weapon table\n' >other.dat
git add . && git commit -qm base
branch() {
  git checkout -q -b "$1" main && cp "$dir/$1.dat" Weapons.dat && git commit -qam "$1"
}
branch a && branch b && branch c
git checkout -q main

git merge -q --no-edit a || fail "merging a failed"
out=$(git merge --no-edit b 2>&1) || fail "merging b failed: $out"
cmp -s Weapons.dat "$dir/ab.dat" || fail "the merge of a and b isn't the expected table"
git diff --quiet HEAD || fail "the merge of a and b left changes uncommitted"
cmp -s <(git show HEAD:Weapons.dat) "$dir/ab.dat" || fail "the committed Weapons.dat isn't the expected table"

out=$(git merge --no-edit c 2>&1) && fail "merging c succeeded"
grep -q '^Weapons.dat: row 3 "Gun D21": damage: base has 10524, ours 1000, theirs 1200; took ours$' <<<"$out" ||
  fail "the conflict doesn't name the field: $out"
grep -q 'CONFLICT.*Weapons.dat' <<<"$out" || fail "git doesn't report Weapons.dat as conflicted: $out"
cmp -s Weapons.dat "$dir/abc.dat" || fail "the working file doesn't hold everything else merged"
git merge --abort

out=$(git diff HEAD~2 HEAD -- Weapons.dat)
grep -q '^-.*Gun D21,7593,8570,9547,10524,' <<<"$out" && grep -q '^+.*Gun D21,7593,8570,9547,1000,' <<<"$out" ||
  fail "git diff shows no CSV lines: $out"
out=$(git log -p -1 b -- Weapons.dat)
grep -q '^+.*Gun F35,65535,13632,7,' <<<"$out" || fail "git log -p shows no CSV lines: $out"
out=$(git diff --word-diff HEAD~2 HEAD -- Weapons.dat)
grep -q '\[-10524-\]{+1000+}' <<<"$out" || fail "git diff --word-diff doesn't show the single field: $out"

# Neither another .dat nor a broken Weapons.dat fails a diff.
printf 'changed\n' >other.dat
mkdir -p broken && printf 'short\n' >broken/Weapons.dat && git add broken
out=$(git diff HEAD 2>&1) || fail "git diff failed: $out"
grep -q '^+(weapons-dat: not a Weapons.dat: too short: 6 bytes' <<<"$out" || fail "no note for the broken file: $out"
# Nor does a change to it, of the same length, go unseen.
git commit -qam broken && printf 'shorx\n' >broken/Weapons.dat
out=$(git diff -- broken/Weapons.dat 2>&1)
grep -q '^-(weapons-dat: not a Weapons.dat' <<<"$out" && grep -q '^+(weapons-dat: not a Weapons.dat' <<<"$out" ||
  fail "a change to the broken file doesn't show: $out"

[ $failed = 0 ] && echo "git merges and shows Weapons.dat field by field"
exit $failed
