#!/usr/bin/env bash
# Builds Quixoran (installing what is missing), only the program and the outside programs its home
# folder runs, and starts it. Without a display it runs as a command interpreter on this terminal.
# Extra words are passed to the program as options. The build folder and flags are test.sh's, so
# a later test.sh builds only the tests and benchmarks.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$repo/build}"
QX_BUILD_TARGET=qx_program bash "$repo/scripts/setup.sh" "$build" -DQX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

options=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    options+=(-nographics)
fi
exec "$build/quixoran" "${options[@]}" "$@"
