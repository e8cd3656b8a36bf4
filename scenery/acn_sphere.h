// The crossing-number sphere: directions round the knot coloured by how many crossings (or plane
// cuts) the knot shows along each, built under a time limit into a display list.
#pragma once
#include "core/vec.h"

struct AcnSphere {
    int shown = 0;
    int level = 4;
    int min_crossings = 0;
    double hue_start = 0, hue_increment = 20;
    double radius = 10;
    double time_limit = 8.0;
    int (*measure)(const Vec3& d) = nullptr;  // crossings_in_direction unless degree is chosen
    int regenerate = 1;
    unsigned display_list = 0;
    int expected_triangles = 0;
    int colour_changes = 0;
    int triangles = 0;  // delivered in the last build
    double last_hue = 0, last_alpha = -1022.0;
    int timed_out = 0;
    // A crossing count stopped (it returns -1 after its message): the build's other directions
    // are not measured, each would take as long as the one stopped, and show the minimum.
    bool measure_stopped = false;
    double estimate = 0;  // seconds the whole level would need, from the last build
};
extern AcnSphere acn_sphere;

void acn_sphere_triangle(const double* a, const double* b, const double* c);
// Builds the triangles under the time limit (1 when complete) without the display list.
int build_acn_triangles();
void draw_acn_sphere();
void acn_sphere_reset();
// The sub-keywords of `scenery acn` / `scenery map`: words[0] the sub-keyword, count words given.
void acn_sphere_command(char words[][260], const double* values, int count);
