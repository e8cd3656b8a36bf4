// Camera flights, turning the knot to a viewing direction, blinking through a list of knots or
// command lines, and the view stack.
#pragma once
#include <cstdint>

#include "core/vec.h"

int fly_along_path(const char* word1, int second_int, int count, double first_value);
// The point at fraction t in [0, 1) along the closed polyline of n points.
Vec3 point_on_closed_path(const Vec3* points, int n, double t);

// The view stack.
struct ViewState {
    double vscale, sradius, cradius, bradius, trx, try_, trz;
    uint32_t knot_drawing_mode;
    double view_matrix[16];
};

void register_flight_commands();
