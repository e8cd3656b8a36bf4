#!/usr/bin/env bash
# The writers' byte compare, first half: with one binary, writes psout (psmodes 0 5 10 11 30 40 44
# 100), binary stlout, jvxout and export (plain and sized) files of three torus knots into a folder,
# each file the first of a fresh session. Compare two such folders with compare_outputs.sh.
# Usage: writer_outputs.sh BINARY FOLDER
set -uo pipefail
bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
mkdir -p "$2" && cd "$2" || exit 1
for k in "3 2 1500" "4 2 3000" "5 2 20000"; do
    tag=${k// /_}
    run() { printf 'allocate 30000\ntorus %s\n%s\nquit\n' "$k" "$1" | "$bin" -nographics >/dev/null 2>&1; }
    for m in 0 5 10 11 30 40 44 100; do run "psmode = $m
psout ps_${tag}_$m"; done
    run "stlout flavour binary
stlout stl_$tag"
    run "jvxout jvx_$tag"
    run "export obj_$tag"
    run "export -size 10cm -xup -mat obj_${tag}_m"
done
ls | wc -l
