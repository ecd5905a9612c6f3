# Sourced by the checks of the shipped exes, with objdump, exe, subsystem
# (its number) and subsystem_name set: reads the exe's headers into $headers,
# defines fail, and checks that the exe is a PE32 image for Intel 80386 of
# that subsystem.
headers=$("$objdump" -p "$exe") || { echo "can't read $exe"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE32 image for Intel 80386"
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" || fail "optional header is not PE32 (magic 010b)"
grep -Eq "^Subsystem[[:space:]]+0*$subsystem([[:space:]]|$)" <<<"$headers" || fail "subsystem is not $subsystem_name"
