#!/usr/bin/env bash
# Builds Quixoran (installing what is missing) and starts it. Without a display it runs as a
# command interpreter on this terminal. Extra words are passed to the program as options.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QX_BUILD_DIR:-$repo/build}"
bash "$repo/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

options=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    options+=(-nographics)
fi
exec "$build/quixoran" "${options[@]}" "$@"
