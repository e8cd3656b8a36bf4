// The world the knot lives in: the gravity direction of the 3-D options and the utility sphere that
// the knot's motion, the sphere projections and the double-helix loops share.
#pragma once
#include "core/vec.h"

extern Vec3 gravity_direction;       // unit vector, (0, -1, 0) at start
extern Vec3 utility_sphere_centre;
extern double utility_sphere_radius; // 6.0 at start
