// Owns the gravity direction and the utility sphere.
#include "model/world.h"

#include "core/module_state.h"

Vec3 gravity_direction = {0, -1, 0};
Vec3 utility_sphere_centre = {0, 0, 0};
double utility_sphere_radius = 6.0;

namespace {
const bool sphere_registered = register_module_state("walls' sphere", nullptr, [] {
    utility_sphere_centre = {0, 0, 0};
    utility_sphere_radius = 6.0;
});
}  // namespace
