#!/usr/bin/env bash
# Builds Quixoran with its tests and benchmarks (installing what is missing) and runs every test.
# The normal build shares start.sh's folder and flags, so after start.sh only the tests and
# benchmarks are built. Tests that open windows each get a private virtual display (Xvfb, numbers
# from :300 up), one per test job, never the display this shell may have. The tests run with TMPDIR
# set to a folder of this run in the build folder, removed at the end, so that nothing they or the
# program make there outlives the run, not even what a crashed or timed-out test left behind.
# Usage: test.sh [--sanitize] [BUILD_DIR]; warnings are errors in every test build.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
options=(-DQX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
default_build="$repo/build"
if [[ "${1:-}" == "--sanitize" ]]; then
    # The benchmarks are never run under the sanitizers: not built there.
    options+=(-DQX_SANITIZE=ON -DQX_BENCH=OFF)
    default_build="$repo/build-sanitize"
    shift
fi
build="${1:-$default_build}"
jobs="$(nproc 2>/dev/null || echo 4)"

bash "$repo/scripts/setup.sh" "$build" "${options[@]}"

scratch="$(cd "$build" && pwd)/test-tmp"
rm -rf "$scratch"
mkdir -m 700 "$scratch"
export TMPDIR="$scratch"
displays_pid=""
finish() {
    if [[ -n "$displays_pid" ]]; then
        kill "$displays_pid" 2>/dev/null || true
        wait "$displays_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap finish EXIT

unset DISPLAY WAYLAND_DISPLAY
spec="$build/display-resources.json"
rm -f "$spec"
resources=()
if command -v Xvfb >/dev/null; then
    python3 "$repo/tests/private_display.py" serve "$jobs" "$spec" >"$build/displays.txt" &
    displays_pid=$!
    while [[ ! -e "$spec" ]] && kill -0 "$displays_pid" 2>/dev/null; do sleep 0.05; done
    if [[ -s "$build/displays.txt" ]]; then
        echo "Private displays for the window tests: $(cat "$build/displays.txt")"
        resources=(--resource-spec-file "$spec")
    fi
fi

ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 --no-tests=error "${resources[@]}"
