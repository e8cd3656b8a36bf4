// Voxel slice stacks (the knot's segments, or the beads' electric potential, on a cubic grid, one
// raw file per slice) and the timing of view redraws.
#pragma once

void register_voxel_commands();
