// Warps: non-rigid maps of the space around the knot applied to every bead. Wrapping the x extent
// around the y axis, a rectangle of the xy plane to an annulus, an annulus radially to another,
// the Lorenz strip, and carrying an annulus about the z axis along the ribbon of an installed
// two-component warping link. All through the one command "warp".
#pragma once
#include "core/vec.h"

// The warping link: the two components' beads at the time of installing, index by index.
extern Vec3* warp_path_a;
extern Vec3* warp_path_b;
extern int warp_path_count;      // 0: nothing installed
extern double warp_path_length;  // length of the closed mid-line (A + B) / 2
extern int warp_mode;            // 0 conformal, 1 boundary, 2 bbconformal

// (x, y, z) -> (rho sin a, y, rho cos a), a = 2 pi x / W, rho = W / 2 pi + z, with W the box's x
// width plus the gap (1.0 when argc < 2).
void wrap_knot_around_y_axis(const char* word, int argc, double gap);
// The current knot as the warping link: exactly two components of equally many beads.
bool install_warping_link();
void warp_along();
void register_warp_commands();
