#!/bin/bash
# Runs its arguments when a 32-bit Wine is here to start a 32-bit exe, else
# exits 77, which CTest counts as a skip.
if ! { [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; }; then
  echo "SKIP: no 32-bit Wine (/usr/lib/wine/wine) to start the 32-bit exe"
  exit 77
fi
exec "$@"
