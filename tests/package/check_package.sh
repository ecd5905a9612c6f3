#!/usr/bin/env bash
# Checks of the release zip.
#
#   check_package.sh unpack ZIP DIR            unzip into a fresh DIR
#   check_package.sh contents ZIP NAME...      the zip holds exactly NAME...
#   check_package.sh exes DIR OBJDUMP CHECKS NAME=BUILT...
#                                              each DIR/NAME is BUILT byte for
#                                              byte; the exe checks in the folder
#                                              CHECKS pass on DIR's two exes
#   check_package.sh readme FILE TEXTS_H       CRLF lines; names each error text
#   check_package.sh sums ZIP                  SHA256SUMS beside ZIP lists it alone, and matches
# CMake's own archive reader stands in for unzip; CMAKE names the cmake to use.
set -uo pipefail
cmake=${CMAKE:-cmake}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

case $1 in
unpack)
  zip=$2 dir=$3
  [ -f "$zip" ] || { echo "no package at $zip; make it with: cmake --workflow --preset release"; exit 1; }
  zip=$(realpath "$zip")
  rm -rf "$dir" && mkdir -p "$dir" && (cd "$dir" && "$cmake" -E tar xf "$zip") || exit 1
  ;;
contents)
  zip=$2; shift 2
  listed=$("$cmake" -E tar tf "$zip" | sort) || exit 1
  expected=$(printf '%s\n' "$@" | sort)
  [ "$listed" = "$expected" ] || fail "$zip holds:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"
  ;;
exes)
  dir=$2 objdump=$3 checks=$4; shift 4
  for pair in "$@"; do
    name=${pair%%=*} built=${pair#*=}
    cmp -s "$dir/$name" "$built" || fail "$name in the zip is not $built; repackage after building"
  done
  "$checks/check_exe.sh" "$objdump" "$dir/DatEditor.exe" || failed=1
  "$checks/check_console_exe.sh" "$objdump" "$dir/weapons-dat.exe" || failed=1
  ;;
readme)
  file=$2 texts=$3
  [ -s "$file" ] || { echo "FAIL: $file is missing or empty"; exit 1; }
  # Every line ends in CRLF, the last one too.
  bare=$(grep -cv $'\r$' "$file")
  [ "$bare" = 0 ] || fail "$file has $bare lines without CRLF"
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$file does not end in CRLF"
  for id in TEXT_LOAD_FAILED TEXT_INVALID_FILE TEXT_SAVE_FAILED; do
    text=$(sed -n "s/^#define $id \"\(.*\)\"$/\1/p" "$texts")
    [ -n "$text" ] || { fail "no $id in $texts"; continue; }
    grep -qF "\"$text\"" "$file" || fail "$file does not explain the error \"$text\""
  done
  ;;
sums)
  zip=$2
  dir=$(dirname "$zip") sums=$(dirname "$zip")/SHA256SUMS
  [ -f "$sums" ] || { echo "FAIL: no $sums"; exit 1; }
  names=$(awk '{ print $2 }' "$sums")
  [ "$names" = "$(basename "$zip")" ] || fail "$sums lists '$names', not $(basename "$zip") alone"
  (cd "$dir" && sha256sum --quiet -c SHA256SUMS) || fail "$sums does not match"
  ;;
*)
  echo "usage: see the head of $0" >&2; exit 2
  ;;
esac
exit $failed
