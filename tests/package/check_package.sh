#!/usr/bin/env bash
# Checks of the release zip.
#
#   check_package.sh unpack ZIP DIR            unzip into a fresh DIR
#   check_package.sh contents ZIP NAME...      the zip holds exactly NAME...
#   check_package.sh exes DIR OBJDUMP CHECKS NAME=BUILT...
#                                              each DIR/NAME is BUILT byte for
#                                              byte; the exe checks in the folder
#                                              CHECKS pass on DIR's two exes
#   check_package.sh readme FILE TEXTS_H VERSION
#                                              CRLF lines; names each error text
#                                              and, first, the version
#   check_package.sh sums ZIP                  SHA256SUMS beside ZIP lists it alone, and matches
#   check_package.sh rebuild ZIP SOURCE BINARY EPOCH_FILE DIR
#                                              a copy of SOURCE under DIR, built
#                                              with another umask, time zone and
#                                              file times but the epoch in
#                                              EPOCH_FILE, gives ZIP (built in
#                                              BINARY) and its SHA256SUMS byte
#                                              for byte
# CMake's own archive reader stands in for unzip; CMAKE names the cmake to use.
set -uo pipefail
cmake=${CMAKE:-cmake}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Names where two files first differ, or that one of them is missing.
differs() {
  local name=$1 a=$2 b=$3 byte
  [ -f "$a" ] && [ -f "$b" ] || { fail "$name is in only one of $a and $b"; return; }
  byte=$(cmp "$a" "$b" 2>&1 | sed -n 's/.* differ: byte \([0-9]*\).*/\1/p')
  [ -z "$byte" ] || fail "$name differs, first at byte $byte (offset $(printf '0x%x' $((byte - 1)))): $a $b"
}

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
  file=$2 texts=$3 version=$4
  [ -s "$file" ] || { echo "FAIL: $file is missing or empty"; exit 1; }
  head -n 1 "$file" | grep -qF "DatEditor $version," || fail "$file does not begin with DatEditor $version"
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
rebuild)
  zip=$2 src=$3 binary=$4 epoch=$(cat "$5") dir=$6
  copy=$dir/another/path/DatEditor build=$dir/another/path/build-w32
  [ "${zip#"$binary"/}" != "$zip" ] || { echo "FAIL: $zip is not below $binary"; exit 1; }
  other=$build/${zip#"$binary"/}
  rm -rf "$dir" && mkdir -p "$copy" || exit 1
  (
    # Whatever differs from the first build: the umask, the time zone and
    # the sources' times; the path differs by being here.
    if [ "$(umask)" = 0077 ]; then umask 0022; else umask 0077; fi
    export TZ=NPT-5:45 SOURCE_DATE_EPOCH=$epoch
    cd "$src" || exit 1
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
      # The working tree as it is, uncommitted changes included.
      git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$copy"
    else
      tar --exclude=./build -cf - . | tar -xf - -C "$copy"
    fi || exit 1
    find "$copy" -exec touch -h -d @1000000000 {} +
    cd "$copy" && { cmake --preset win32 -B "$build" && cmake --build "$build" -j 2 --target release_zip; } \
      >"$dir/build.log" 2>&1 || { tail -30 "$dir/build.log"; exit 1; }
  ) || { echo "FAIL: the rebuild in $build failed"; exit 1; }
  differs "$(basename "$zip")" "$zip" "$other"
  differs SHA256SUMS "$(dirname "$zip")/SHA256SUMS" "$(dirname "$other")/SHA256SUMS"
  if [ $failed = 1 ]; then
    # Which of the files inside differ, and where.
    for side in first:"$zip" rebuild:"$other"; do
      mkdir -p "$dir/${side%%:*}" && (cd "$dir/${side%%:*}" && "$cmake" -E tar xf "${side#*:}") || exit 1
    done
    inside=0
    for name in $( (cd "$dir/first" && ls; cd "$dir/rebuild" && ls) | sort -u); do
      failed=0
      differs "$name" "$dir/first/$name" "$dir/rebuild/$name"
      inside=$((inside + failed))
    done
    failed=1
    [ $inside != 0 ] || echo "The files inside are the same: the zip's own fields differ (times, order, modes)"
  fi
  ;;
*)
  echo "usage: see the head of $0" >&2; exit 2
  ;;
esac
exit $failed
