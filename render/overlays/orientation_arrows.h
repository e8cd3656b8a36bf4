// Frames built from the current view (its right, up and towards-viewer axes in knot coordinates),
// the bead frames that follow the knot, and the orientation arrows drawn from a shape file.
#pragma once
#include <string>
#include <vector>

#include "core/vec.h"


// Any output may be null.
void get_rotation_axes(Vec3* x_out, Vec3* y_out, Vec3* z_out);
// Multiplies the current GL matrix by the matrix with columns a, b, c (no translation).
void rotate_to_orientation(int bead);
void rotate_to_orientation_y(int bead);
void rotate_to_orientation_walk(int bead);

// A shape read from its text form: polygons of vertices (already scaled by 0.1). ok is false,
// with message set, when the total vertex count lies outside 3..102 or a line is too long.
struct ArrowShape {
    std::vector<std::vector<Vec3>> polygons;
    int vertex_count = 0;
    bool ok = false;
    std::string message;
};
ArrowShape parse_arrow_shape(const std::string& text);
void make_orientation_arrow_dlist(const char* file);
// The beads that get arrows in component c (first..last closed, next(first)..prev(last) open).
std::vector<int> orientation_arrow_beads(int component);
void draw_orientation();
