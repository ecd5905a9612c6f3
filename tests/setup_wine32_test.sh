#!/usr/bin/env bash
# scripts/setup-wine32 against stand-ins for binfmt_misc, dpkg and the 32-bit
# loader: --probe never says native while an emulator is registered for i386
# ELF files, and --check fails, naming it, when any piece is missing.
# Usage: setup_wine32_test.sh SETUP_WINE32
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

mkdir -p "$work/qemu" "$work/empty" "$work/bin"
touch "$work/qemu/register" "$work/empty/register"
printf '%s\n' enabled 'interpreter /usr/bin/qemu-i386-static' 'flags: F' 'offset 0' \
  'magic 7f454c4601010100000000000000000002000300' 'mask fffffffffffefe00fffffffffffffffffeffffff' \
  >"$work/qemu/qemu-i386"

# dpkg, dpkg-query and the loader, each answering as the FAKE_* variables say.
cat >"$work/bin/dpkg" <<'END'
#!/bin/sh
[ "$1" = --print-foreign-architectures ] || exec /usr/bin/dpkg "$@"
[ -z "$FAKE_I386" ] || echo i386
END
cat >"$work/bin/dpkg-query" <<'END'
#!/bin/sh
[ -n "$FAKE_WINE32" ] && echo 'install ok installed'
END
printf '#!/bin/sh\n[ -n "$FAKE_LOADER" ]\n' >"$work/loader"
chmod +x "$work/bin/dpkg" "$work/bin/dpkg-query" "$work/loader"

real=$(SETUP_WINE32_BINFMT=$work/empty "$script" --probe)
probe=$(SETUP_WINE32_BINFMT=$work/qemu "$script" --probe)
case $real.$probe in
none.none | native.emulated) ;;
*) fail "--probe says $probe with qemu registered ($real without)" ;;
esac

if [ "$real" != native ]; then
  echo "no 32-bit x86 code runs here ($real), so --check stops at qemu; its cases are skipped"
  [ "${DATEDITOR_STRICT:-}" = 1 ] && fail "DATEDITOR_STRICT=1 allows no skip"
  exit $((failed ? 1 : 77))
fi
check() {  # EXPECTED_STATUS EXPECTED_MESSAGE VARIABLES...
  local status=0 err expected=$1 message=$2
  shift 2
  err=$(env FAKE_I386= FAKE_WINE32= FAKE_LOADER= "$@" PATH="$work/bin:$PATH" SETUP_WINE32_BINFMT="$work/empty" \
    SETUP_WINE32_LOADER="$work/loader" "$script" --check 2>&1) || status=$?
  [ "$status" = "$expected" ] && [ "$err" = "$message" ] ||
    fail "--check with $*: exit $status, '$err'; expected $expected, '$message'"
}
check 0 "" FAKE_I386=1 FAKE_WINE32=1 FAKE_LOADER=1
check 1 "setup-wine32: dpkg has no i386 architecture; scripts/setup-wine32 sets it up" FAKE_WINE32=1 FAKE_LOADER=1
check 1 "setup-wine32: wine32:i386 is not installed; scripts/setup-wine32 sets it up" FAKE_I386=1 FAKE_LOADER=1
check 1 "setup-wine32: the 32-bit Wine loader $work/loader doesn't run; scripts/setup-wine32 sets it up" \
  FAKE_I386=1 FAKE_WINE32=1
[ $failed = 0 ] && echo "setup-wine32 --probe and --check see what is missing"
exit $failed
