// The knots the benchmarks measure on: the torus knot T(2,101) at any number of beads, T(3,2) as
// the `torus` command builds it, a compact random globule, and a trefoil refined far below its
// thickness.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "construct/torus.h"
#include "core/command.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"

// The drawing mode as a benchmark found it, put back when the benchmark ends: later benchmarks in
// the same run depend on it (stlout writes smooth tubes only, and refuses any other mode).
class DrawingModeKept {
public:
    DrawingModeKept() : mode_(knot_drawing_mode) {}
    ~DrawingModeKept() { knot_drawing_mode = mode_; }
    DrawingModeKept(const DrawingModeKept&) = delete;
    DrawingModeKept& operator=(const DrawingModeKept&) = delete;

private:
    int mode_;
};

inline void make_torus(int beads) {
    set_default_parameters();
    params.silent = 1;
    params.verbose = 0;
    params.mxbx = 200000;
    if (knot.bead_capacity < beads + 10) allocate_beads(beads + 10, 1);
    if (knot.component_capacity < 10) allocate_components(10, 1);
    select_torus_functions(0);
    construct_torus_knot("", 2, 101, beads, 3, 0.0, 0.0, 0.0, 0.0);
}

// T(3,2) with the given number of beads through the `torus` command, as a user makes it (its
// output captured and dropped); false when the knot did not get that many beads.
inline bool make_command_torus(int beads) {
    static bool registered = (register_all_commands(), true);
    (void)registered;
    set_default_parameters();
    graphics_enabled = 0;
    if (knot.bead_capacity < beads + 10) allocate_beads(beads + 10, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    capture_output = 1;
    execute_command_line(("torus 3 2 " + std::to_string(beads)).c_str());
    capture_output = 0;
    captured_output.clear();
    return knot.bead_count == beads;
}

// A closed random walk of unit steps kept inside a ball of radius 0.7 n^(1/3): dense, with a
// crossing for most pairs of nearby segments in any projection.
// The first n beads become the knot's one closed component.
inline void close_as_one_component(int n) {
    knot.bead_count = n;
    knot.component_count = 1;
    knot.component_table[0].first_bead = 0;
    knot.component_table[0].last_bead = n - 1;
    knot.component_table[0].closed = 1;
    rebuild_bead_links();
}

inline void make_globule(int n) {
    set_default_parameters();
    params.silent = 1;
    params.mxbx = 200000;
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    sRand(12345);
    const double R = 0.7 * std::cbrt(static_cast<double>(n));
    Vec3 p = {0, 0, 0};
    for (int i = 0; i < n; i++) {
        knot.bead_positions[i] = p;
        while (true) {
            Vec3 d;
            random_unit_vector(&d);
            Vec3 q = {p.x + d.x, p.y + d.y, p.z + d.z};
            if (vector_length(&q) <= R) {
                p = q;
                break;
            }
        }
    }
    close_as_one_component(n);
}

// The trefoil T(2,3) of `coarse` beads with each edge cut into equal straight pieces, n beads in
// all (as `refine nbeads` would leave a polygon of that many): a smooth knot whose edges lie far
// below its thickness.
inline void make_refined_trefoil(int n, int coarse = 1000) {
    set_default_parameters();
    params.silent = 1;
    params.mxbx = 200000;
    if (knot.bead_capacity < n + coarse + 10) allocate_beads(n + coarse + 10, 1);
    if (knot.component_capacity < 4) allocate_components(4, 1);
    select_torus_functions(0);
    construct_torus_knot("", 2, 3, coarse, 3, 0.0, 0.0, 0.0, 0.0);
    const std::vector<Vec3> corners(knot.bead_positions, knot.bead_positions + knot.bead_count);
    const int m = static_cast<int>(corners.size());
    for (int i = 0; i < n; i++) {
        const double t = static_cast<double>(i) * m / n;
        const int k = static_cast<int>(t);
        const double f = t - k;
        const Vec3 &a = corners[static_cast<size_t>(k)], &b = corners[static_cast<size_t>((k + 1) % m)];
        knot.bead_positions[i] = Vec3{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    }
    close_as_one_component(n);
}
