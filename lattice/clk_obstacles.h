// The obstacle and read-out sub-commands of the lattice command that reach outside the engine
// (tube, obstacle object, image, slab, moving wall, site colours; half-space freezing, z by knot
// type, the edge file, sequence records, the plotted quantity and the edge dump).
#pragma once

// fill tube (1) or clear tube (0): the current knot's tube written into the sites.
int clk_fill_clear_tube(int fill);
// The image sub-command; nvalues is the number of words after "image". 1 when the lattice changed.
void register_clk_obstacle_commands();
void register_clk_readout_commands();
