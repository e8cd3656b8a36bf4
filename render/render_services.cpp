// Headless forms of the rendering services (see render_services.h).
#include "render/render_services.h"

Vec3 gravity_direction = {0, -1, 0};
Vec3 utility_sphere_centre = {0, 0, 0};
double utility_sphere_radius = 6.0;

void check_for_dirt() {}
