#!/bin/sh
# Generated data: the rational knot distance matrix (one crossing change, as the program's tangle
# solver finds it) under the names the distance tools look up: home/resource/knot-distances.lzwe for
# the distance tool and its constructor, home/tables/tDistvalues3.lzwe, .dat and .dat.gz for the
# Velmora tool. Made by the qx_knot_distance_data tool.
# Run from the source tree with a configured build folder: scripts/make_velmora_distance_files.sh build
set -e
build=${1:-build}
cmake --build "$build" --target qx_knot_distance_data
tool=$(find "$build" -name qx_knot_distance_data -type f | head -n 1)
"$tool" home/tables/tDistvalues3.lzwe home/tables/tDistvalues3.dat
cp home/tables/tDistvalues3.lzwe home/resource/knot-distances.lzwe
gzip -9 -n -c home/tables/tDistvalues3.dat > home/tables/tDistvalues3.dat.gz
