// Named B-spline space curves read from OBJ curve files: checks, Cox-de Boor evaluation, length,
// drawing beside the knot, sampling into knot components, and the `spline` command.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "core/vec.h"
#include "render/colour/colour.h"

struct BSpline {
    std::string name;
    double tMin = 0, tMax = 0;
    int n = 0;                  // degree
    std::vector<Vec3> points;   // K + 1 control points
    int K = 0;                  // last control-point index
    std::vector<double> x;      // the knot vector, q + 1 values
    int q = 0;                  // last knot index
    Vec3 centroid{0, 0, 0};
    bool closed = false;        // closed unless the knot vector is clamped at both ends
};

struct BSplineSettings {
    bool centring = true;
    ColourRGB control_colour{1, 0, 0};
    ColourRGB curve_colour{0, 1, 0};
    int max_size = 300;  // bounds the loader's vertex, control-index and knot buffers
    int name_counter = 1;
};

// Checks in order and appends a curve; null (after the first failure's message) creates nothing.
void draw_splines();
// Replaces the knot by the curves sampled with n beads each, at equal parameter steps or at equal
// arc length.
void register_spline_commands();
