#!/bin/bash
# Runs a Windows program under the session that scripts/wine-session made;
# the win64 build uses it as its CMAKE_CROSSCOMPILING_EMULATOR.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
env_file=${DATEDITOR_WINE_ENV:-$root/build/wine/win64/env}
if [ ! -r "$env_file" ]; then
  echo "wine-exec.sh: no Wine session at $env_file;" \
    "run: scripts/wine-session start $(dirname "$env_file")" >&2
  exit 127
fi
. "$root/scripts/wine-env"
. "$env_file"
exec "$wine64" "$@"
