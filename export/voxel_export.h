// Voxel slice stacks (the knot's segments, or the beads' electric potential, on a cubic grid, one
// raw file per slice) and the timing of view redraws.
#pragma once

// Writes DIM slices of the segment raster (cubes of side 2R + 1, STEPS samples a segment) and
// "mydim"; 1 when every file was written.
int write_voxel_slices(int dim, int steps, int r);

// Samples the potential on a DIM^3 grid over the knot's bounding box (the knot is centred on it)
// and, unless checking, writes slices of the low bytes of scale x potential. Returns 255 over the
// largest potential (0 when it is 0), 1.0 after a file could not be opened, 0 for a bad size.
double write_potential_slices(int dim, double scale, bool check);

void register_voxel_commands();
