#!/bin/sh
# Builds the two knot files the test command loads, with the program itself:
#   home/special/brunnian4.k  the closure of the pure braid [[A12, A23], A34] (A_ij the full twist
#                             of strings i and j): a four-component Brunnian link, since deleting
#                             any string leaves a trivial braid;
#   home/special/div.k        the figure-eight knot 4_1, the closure of the braid aBaB.
# Usage: scripts/make_test_knots.sh BUILD_DIR
set -e
bin=$(cd "${1:-build}" && pwd)/quixoran
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/home/special"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%s\n' "braid -closed -strings 4 aabbAABBccbbaaBBAACC" "save brunnian4.k" \
    "braid -closed -strings 3 aBaB" "save div.k" | "$bin" -nographics >/dev/null
cp brunnian4.k div.k "$out/"
