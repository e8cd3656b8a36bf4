#!/usr/bin/env bash
# Builds Quixoran (installing what is missing) and runs every test. Without a display it starts a
# private virtual X server (Xvfb) so the graphics tests run too.
# Usage: test.sh [--sanitize] [BUILD_DIR]; warnings are errors in every test build.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
options=(-DQX_WERROR=ON)
default_build="$repo/build"
if [[ "${1:-}" == "--sanitize" ]]; then
    options+=(-DQX_SANITIZE=ON)
    default_build="$repo/build-sanitize"
    shift
fi
build="${1:-$default_build}"

bash "$repo/scripts/setup.sh" "$build" "${options[@]}"

if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
    for n in $(seq 90 140); do
        [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
        for _ in $(seq 50); do
            [[ -e "/tmp/.X11-unix/X$n" ]] && break
            sleep 0.1
        done
        export DISPLAY=":$n"
        break
    done
fi

ctest --test-dir "$build" --output-on-failure -j"$(nproc 2>/dev/null || echo 4)" --timeout 300 --no-tests=error
