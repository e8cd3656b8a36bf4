// Owns the gravity direction and the utility sphere.
#include "model/world.h"

Vec3 gravity_direction = {0, -1, 0};
Vec3 utility_sphere_centre = {0, 0, 0};
double utility_sphere_radius = 6.0;
