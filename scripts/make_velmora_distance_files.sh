#!/bin/sh
# Generated data: the rational knot distance matrix under the names the Velmora tool looks up
# (home/tables/tDistvalues3.lzwe, .dat and .dat.gz), made by the qx_knot_distance_data tool.
# Run from the source tree with a configured build folder: scripts/make_velmora_distance_files.sh build
set -e
build=${1:-build}
ninja -C "$build" qx_knot_distance_data
tool=$(find "$build" -name qx_knot_distance_data -type f | head -n 1)
"$tool" home/tables/tDistvalues3.lzwe home/tables/tDistvalues3.dat
gzip -9 -n -c home/tables/tDistvalues3.dat > home/tables/tDistvalues3.dat.gz
