#!/usr/bin/env bash
# Shared set-up for start.sh and test.sh: installs the Debian packages that are missing, then
# configures and builds into the given folder. Usage: setup.sh BUILD_DIR [cmake options...]
# QX_BUILD_TARGET names one target to build instead of all.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
shift

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done < "$repo/scripts/packages.txt"

if ((${#missing[@]})); then
    echo "Installing missing Debian packages: ${missing[*]}"
    if [[ $(id -u) -eq 0 ]]; then
        as_root=()
    elif command -v sudo >/dev/null; then
        as_root=(sudo)
    else
        echo "These packages are missing and this account cannot install them: ${missing[*]}" >&2
        echo "Run this script as root, or install them with apt-get first." >&2
        exit 1
    fi
    "${as_root[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 4)"
cmake -S "$repo" -B "$build" "$@"
target=()
[[ -n "${QX_BUILD_TARGET:-}" ]] && target=(--target "$QX_BUILD_TARGET")
cmake --build "$build" -j"$jobs" "${target[@]}"
