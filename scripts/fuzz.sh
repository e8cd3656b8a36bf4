#!/usr/bin/env bash
# Builds the libFuzzer targets of the knot file readers, the LZWE reader, the image readers and the entity reader with clang and runs each for a bounded time
# on the seed inputs and the kept regression inputs. A crash fails the run and leaves its input in
# the build folder, to be fixed and kept under tests/fuzz/regressions/.
# With 0 seconds the targets only replay the seeds and the kept regression inputs, which is
# deterministic (CI replays the same inputs in the sanitizer build's fuzz.* tests, so a fresh random
# find never blocks an unrelated change).
# Usage: fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$repo/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DQX_FUZZ=ON -DQX_TESTS=OFF -DQX_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target fuzz_native_reader fuzz_text_reader fuzz_lzwe_reader \
    fuzz_knot_object_reader fuzz_image_reader fuzz_entity_reader

status=0
for kind in native text lzwe knot_object image entity; do
    target="$build/tests/fuzz/fuzz_${kind}_reader"
    corpus="$build/fuzz-corpus-$kind"
    mkdir -p "$corpus"
    if [ "$seconds" = 0 ]; then
        echo "=== fuzz_${kind}_reader: replaying the seeds and regression inputs"
        run=(-runs=0 "$repo/tests/fuzz/seeds/$kind" "$repo/tests/fuzz/regressions/$kind")
    else
        echo "=== fuzz_${kind}_reader for ${seconds} s"
        run=(-max_total_time="$seconds" "$corpus" "$repo/tests/fuzz/seeds/$kind" "$repo/tests/fuzz/regressions/$kind")
    fi
    if ! (cd "$build" && "$target" -max_len=4096 -close_fd_mask=1 "${run[@]}" >"$build/fuzz-$kind.log" 2>&1); then
        tail -60 "$build/fuzz-$kind.log"
        status=1
    else
        grep -E "^Done" "$build/fuzz-$kind.log" || true
    fi
done
exit "$status"
