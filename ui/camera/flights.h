// Camera flights, turning the knot to a viewing direction, blinking through a list of knots or
// command lines, and the view stack.
#pragma once
#include <cstdint>

#include "core/vec.h"

extern int fly_method;      // 1 warping link, 2 follow a component, 3 three paths
extern int look_method;     // 1 full camera placement, 2 look-at on the current matrix
extern double fly_start_time, fly_period;

int fly_along_path(const char* word1, int second_int, int count, double first_value);
// The point at fraction t in [0, 1) along the closed polyline of n points.
Vec3 point_on_closed_path(const Vec3* points, int n, double t);

// The view stack.
struct ViewState {
    double vscale, sradius, cradius, bradius, trx, try_, trz;
    uint32_t knot_drawing_mode;
    double view_matrix[16];
};

// Blinking: blink() clears (the reset calls it); blink(entry) appends.
void blink();
bool blink(const char* entry);
void blink(bool on);
extern int blink_count, blink_current, blink_capacity;

void register_flight_commands();
