// What other modules ask of the scene rendering before it draws the scene: the 3-D options' gravity
// direction, the utility sphere, the check of the drawing parameters.
#pragma once
#include "core/vec.h"

extern Vec3 gravity_direction;       // unit vector, (0, -1, 0) at start
extern Vec3 utility_sphere_centre;
extern double utility_sphere_radius; // 6.0 at start

// Compares the drawing-relevant parameters with their last snapshot and raises `dirty` on a change.
void check_for_dirt();
