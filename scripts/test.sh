#!/usr/bin/env bash
# Builds Quixoran (installing what is missing) and runs every test.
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
ctest --test-dir "$build" --output-on-failure -j"$(nproc 2>/dev/null || echo 4)" --timeout 300 --no-tests=error
