#!/usr/bin/env bash
# Checks of the release zip.
#
#   check_package.sh unpack ZIP DIR            unzip into a fresh DIR
#   check_package.sh contents ZIP NAME...      the zip holds exactly NAME...
#   check_package.sh entries ZIP EPOCH_FILE NAME...
#                                              as zipinfo -v reads it: the
#                                              entries are NAME... in that
#                                              order, each with its kind's mode
#                                              (exes 755, others 644), the time
#                                              in EPOCH_FILE and no extra field
#   check_package.sh exes DIR OBJDUMP CHECKS NAME=BUILT...
#                                              each DIR/NAME is BUILT byte for
#                                              byte; the exe checks in the folder
#                                              CHECKS pass on DIR's two exes
#   check_package.sh readme FILE TEXTS_H VERSION NAME...
#                                              CRLF lines; names each error text,
#                                              each file NAME of the zip and, first,
#                                              the version
#   check_package.sh sums ZIP                  ZIP.sha256 beside ZIP is the one LF
#                                              line "SHA-256  NAME", which both
#                                              sha256sum -c and shasum -a 256 -c
#                                              accept
#   check_package.sh listed DIR                DIR/SHA256SUMS.txt has the SHA-256 of
#                                              each other file of DIR, a CRLF line
#                                              each, which sha256sum -c accepts, and
#                                              shasum -a 256 -c without the CRs
#   check_package.sh alone ZIP EARLIER CMAKE_ARGS...
#                                              with EARLIER (an older version's zip),
#                                              its .sha256 and a stray file in
#                                              ZIP's folder, cmake -DZIP=ZIP
#                                              CMAKE_ARGS leaves ZIP and ZIP.sha256
#                                              there alone
#   check_package.sh commands README TOOL...   README has a line "  NAME  ..." for
#                                              each command TOOL... --help lists
#   check_package.sh rebuild ZIP SOURCE BINARY EPOCH_FILE VERSION DIR [ZIP...]
#                                              a copy of SOURCE under DIR, built
#                                              with another umask, time zone and
#                                              file times but the epoch in
#                                              EPOCH_FILE and the VERSION git gave
#                                              the first build, gives ZIP and
#                                              each further ZIP (built in
#                                              BINARY) and their .sha256 byte
#                                              for byte; not run again while
#                                              the sources, the zips and the tools
#                                              are those of a run that passed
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
entries)
  zip=$2 epoch=$(cat "$3")
  shift 3
  [[ $epoch =~ ^[0-9]+$ ]] || { echo "FAIL: $3 holds no SOURCE_DATE_EPOCH"; exit 1; }
  # A DOS time keeps even seconds, zip rounding an odd one up; as zipinfo
  # shows it: English months, days unpadded.
  time=$(LC_ALL=C TZ=UTC0 date -d "@$(((epoch + 1) / 2 * 2))" '+%Y %b %-d %H:%M:%S') || exit 1
  listing=$(zipinfo -v "$zip") || { echo "FAIL: zipinfo cannot read $zip"; exit 1; }
  # NAME|OFFSET OF ITS LOCAL HEADER|TIME|EXTRA FIELD LENGTH|MODE, an entry a line.
  table=$(awk '
    function flush() { if (name != "") print name "|" at "|" time "|" extra "|" mode }
    /^Central directory entry #/ { flush(); name = ""; naming = 1; next }
    naming && /^  [^ ]/ { name = substr($0, 3); naming = 0; next }
    /offset of local header from start of archive:/ { at = $NF }
    /file last modified on \(DOS date\/time\):/ { time = $0; sub(/.*\(DOS date\/time\): */, "", time) }
    /length of extra field:/ { extra = $(NF - 1) }
    /Unix file attributes/ { mode = $4; sub(/^\(/, "", mode) }
    END { flush() }' <<<"$listing")
  listed=$(cut -d'|' -f1 <<<"$table")
  [ "$listed" = "$(printf '%s\n' "$@")" ] ||
    fail "$zip holds, in this order:"$'\n'"$listed"$'\n'"expected:"$'\n'"$(printf '%s\n' "$@")"
  while IFS='|' read -r name at entry_time extra mode; do
    case $name in *.exe) want=100755 ;; *) want=100644 ;; esac
    [ "$mode" = $want ] || fail "$name has mode $mode, expected $want"
    [ "$entry_time" = "$time" ] || fail "$name has the time $entry_time, expected $time (SOURCE_DATE_EPOCH $epoch)"
    [ "$extra" = 0 ] || fail "$name has $extra bytes of extra fields in the central directory, expected none"
    local_extra=$(od -An -tu2 -j $((at + 28)) -N 2 "$zip" | tr -d ' ')
    [ "$local_extra" = 0 ] || fail "$name has $local_extra bytes of extra fields in its local header, expected none"
  done <<<"$table"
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
  shift 4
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
  for name in "$@"; do
    grep -qwF -- "$name" "$file" || fail "$file does not name $name, which the zip holds"
  done
  ;;
sums)
  zip=$2
  dir=$(dirname "$zip") sums=$zip.sha256
  [ -f "$sums" ] || { echo "FAIL: no $sums"; exit 1; }
  line="$(sha256sum "$zip" | cut -d' ' -f1)  $(basename "$zip")"
  printf '%s\n' "$line" | cmp -s - "$sums" ||
    fail "$sums is not the one line \"$line\"; it holds:"$'\n'"$(od -c "$sums" | head -n 8)"
  for checker in "sha256sum -c" "shasum -a 256 -c"; do
    out=$(cd "$dir" && $checker "$(basename "$sums")" 2>&1) || fail "$checker rejects $sums: $out"
  done
  ;;
listed)
  dir=$2
  sums=$dir/SHA256SUMS.txt
  [ -f "$sums" ] || { echo "FAIL: no SHA256SUMS.txt in $dir"; exit 1; }
  # Notepad and certutil's users read it: CRLF on every line.
  bare=$(grep -cv $'\r$' "$sums")
  [ "$bare" = 0 ] || fail "$sums has $bare lines without CRLF"
  listed=$(tr -d '\r' <"$sums" | cut -d' ' -f3- | sort)
  files=$(cd "$dir" && ls -A | grep -vx SHA256SUMS.txt | sort)
  [ "$listed" = "$files" ] || fail "$sums lists:"$'\n'"$listed"$'\n'"the folder holds:"$'\n'"$files"
  out=$(cd "$dir" && sha256sum -c SHA256SUMS.txt 2>&1) || fail "sha256sum -c rejects $sums: $out"
  out=$(cd "$dir" && tr -d '\r' <SHA256SUMS.txt | shasum -a 256 -c - 2>&1) ||
    fail "shasum -a 256 -c rejects $sums without its CRs: $out"
  ;;
alone)
  zip=$2 earlier=$3
  shift 3
  dir=$(dirname "$zip")
  rm -rf "$dir" && mkdir -p "$dir" || exit 1
  echo "an older release" >"$dir/$earlier"
  (cd "$dir" && sha256sum "$earlier" >"$earlier.sha256" && echo "left by hand" >notes.txt) || exit 1
  "$cmake" -DZIP="$zip" "$@" >"$dir.log" 2>&1 || { cat "$dir.log"; echo "FAIL: the packing failed"; exit 1; }
  held=$(cd "$dir" && ls -A | sort)
  expected=$(printf '%s\n' "$(basename "$zip")" "$(basename "$zip").sha256" | sort)
  [ "$held" = "$expected" ] || fail "$dir holds:"$'\n'"$held"$'\n'"expected:"$'\n'"$expected"
  line="$(sha256sum "$zip" | cut -d' ' -f1)  $(basename "$zip")"
  [ "$(cat "$zip.sha256" 2>/dev/null)" = "$line" ] || fail "$zip.sha256 is not the one line \"$line\""
  ;;
commands)
  readme=$2
  shift 2
  mapfile -t names < <("$@" --help | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' | grep -vx help)
  [ "${#names[@]}" -gt 0 ] || { echo "FAIL: $* --help lists no commands"; exit 1; }
  for name in "${names[@]}"; do
    grep -q "^  $name  " "$readme" || fail "$readme has no line \"  $name  ...\" for the command $name"
  done
  ;;
rebuild)
  zip=$2 src=$3 binary=$4 epoch=$(cat "$5") version=$6 dir=$7
  shift 7
  zips=("$zip" "$@")
  copy=$dir/another/path/DatEditor build=$dir/another/path/build-w32
  for z in "${zips[@]}"; do
    [ "${z#"$binary"/}" != "$z" ] || { echo "FAIL: $z is not below $binary"; exit 1; }
  done
  # A rebuild that gave the same bytes is not repeated while everything it
  # depends on is as it was: the sources, the first build's zip and sums,
  # the epoch and the tools. Any change there, or a failed run, rebuilds.
  passed=$dir.passed
  inputs=$(
    cd "$src" || exit 1
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
      git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done | sort -z | xargs -0 sha256sum
    else
      find . -path ./build -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
    fi
    for z in "${zips[@]}"; do sha256sum "$z" "$z.sha256"; done
    echo "epoch $epoch version $version"
    for tool in "$cmake" i686-w64-mingw32-g++ i686-w64-mingw32-gcc zip; do
      command -v "$tool" >/dev/null && "$tool" --version 2>&1 | head -n 2
    done
  ) || { echo "FAIL: the release's inputs could not be listed"; exit 1; }
  inputs=$(sha256sum <<<"$inputs")
  if [ -f "$passed" ] && [ "$(cat "$passed")" = "$inputs" ]; then
    echo "The sources, the zip and the tools are those of the last rebuild, which gave the same bytes; not rebuilt (remove $passed to rebuild)"
    exit 0
  fi
  rm -f "$passed"
  rm -rf "$dir" && mkdir -p "$copy" || exit 1
  (
    # Whatever differs from the first build: the umask, the time zone and
    # the sources' times; the path differs by being here. The copy has no
    # git, so it is told the epoch and the version git gave the first.
    if [ "$(umask)" = 0077 ]; then umask 0022; else umask 0077; fi
    export TZ=NPT-5:45 SOURCE_DATE_EPOCH=$epoch DATEDITOR_VERSION=$version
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
    cd "$copy" && { cmake --preset win32 -B "$build" && cmake --build "$build" -j "$(nproc)" --target release_zip selftest_zip; } \
      >"$dir/build.log" 2>&1 || { tail -30 "$dir/build.log"; exit 1; }
  ) || { echo "FAIL: the rebuild in $build failed"; exit 1; }
  any=0
  for z in "${zips[@]}"; do
    other=$build/${z#"$binary"/} name=$(basename "$z")
    failed=0
    differs "$name" "$z" "$other"
    differs "$name.sha256" "$z.sha256" "$other.sha256"
    [ $failed = 1 ] || continue
    any=1
    # Which of the files inside differ, and where.
    for side in first:"$z" rebuild:"$other"; do
      rm -rf "$dir/${side%%:*}" && mkdir -p "$dir/${side%%:*}" &&
        (cd "$dir/${side%%:*}" && "$cmake" -E tar xf "${side#*:}") || exit 1
    done
    inside=0
    for entry in $( (cd "$dir/first" && find . -type f; cd "$dir/rebuild" && find . -type f) | sort -u); do
      failed=0
      differs "$name: ${entry#./}" "$dir/first/$entry" "$dir/rebuild/$entry"
      inside=$((inside + failed))
    done
    [ $inside != 0 ] || echo "The files inside $name are the same: the zip's own fields differ (times, order, modes)"
  done
  failed=$any
  [ $failed = 1 ] || echo "$inputs" >"$passed"
  ;;
*)
  echo "usage: see the head of $0" >&2; exit 2
  ;;
esac
exit $failed
