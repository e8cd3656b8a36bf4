// Owns the hedgehog walk, the Bezier curve state (control points, sphere points set, latitude and
// longitude) and the arc command that fills that state across commands.
#include "construct/hedgehog_arc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "construct/bezier_points.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/world.h"

namespace {
struct BezierState {
    Vec3 p[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int sphere_points = 0;
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    bool initialised = false;
};
BezierState bezier;

void reset_bezier_state() {
    for (Vec3& q : bezier.p) q = Vec3{0, 0, 0};
    bezier.sphere_points = 0;
    bezier.latitude = 0;
    bezier.longitude = 0;
}

struct KeyedStep {
    double key;
    Vec3 step;
};
}  // namespace

void hedgehog_walk(Vec3* points, int k, double step) {
    std::vector<KeyedStep> steps;
    steps.reserve(2 * static_cast<size_t>(k));
    for (int i = 0; i < k; i++) {
        Vec3 d;
        random_unit_vector(&d);
        const double key_plus = rand_uniform();
        steps.push_back(KeyedStep{key_plus, Vec3{step * d.x, step * d.y, step * d.z}});
        const double key_minus = rand_uniform();
        steps.push_back(KeyedStep{key_minus, Vec3{-step * d.x, -step * d.y, -step * d.z}});
    }
    std::sort(steps.begin(), steps.end(), [](const KeyedStep& a, const KeyedStep& b) { return a.key < b.key; });
    points[0] = Vec3{0, 0, 0};
    for (int j = 1; j <= 2 * k; j++) add_vector(&points[j], &points[j - 1], &steps[j - 1].step);
}

void construct_hedgehog(int n, int count, double step) {
    if (params.Debug) std::printf("hh: %d %f %d\n", n, step, count);
    if (count == 0) {
        n = params.N_torus;
        step = 1.0;
    } else if (count == 1) {
        step = 1.0;
    }
    if (n <= 5) {
        report_formatted_int("alarming number (%d) of vertices requested", n);
        return;
    }
    const int m = n - n % 2;
    // The walk writes one point more than the component takes (its return to the origin).
    if (!begin_construction(m + 1, 1)) return;
    hedgehog_walk(knot.bead_positions + knot.bead_count, n / 2, step);
    append_component(m, 1);
}

// An open component of n beads (3 .. 1022) along the Bezier curve of the current control points;
// 1 when built, 0 when refused.
static int construct_bezier_curve(int n) {
    if (n < 3 || n > 1022) {
        report_formatted_int("!ridiculous value of `%d' for number of beads", n);
        reset_bezier_state();
        return 0;
    }
    if (!begin_construction(n, 1)) return 0;
    bezier_points(knot.bead_positions + knot.bead_count, n - 1, &bezier.p[0], &bezier.p[1], &bezier.p[2],
                  &bezier.p[3]);
    bezier.sphere_points = 0;
    append_component(n, 0);
    return 1;
}

// The point S of the utility sphere at the current latitude and longitude, relative to its centre:
// radius (sin t cos f, sin t sin f, cos t) with t = 90 - latitude and f = longitude (degrees).
static bool set_sphere_point(bool inward) {
    if (bezier.sphere_points >= 2) {
        report_message("!incorrect usage");
        return false;
    }
    Vec3 S, twice, CS;
    const Vec3& C = utility_sphere_centre;
    spherical_to_cartesian(&S, utility_sphere_radius, (90 - bezier.latitude) * M_PI / 180,
                           bezier.longitude * M_PI / 180);
    add_vector(&CS, &C, &S);
    mult_vector(&twice, &S, 2);
    add_vector(&twice, &C, &twice);
    if (bezier.sphere_points == 0) {
        bezier.p[0] = CS;
        bezier.p[1] = inward ? C : twice;
    } else {
        bezier.p[3] = CS;
        bezier.p[2] = inward ? twice : C;
    }
    bezier.sphere_points++;
    return true;
}

int arc_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count) {
    if (count == 13) {
        for (int j = 0; j < 4; j++) bezier.p[j] = Vec3{doubles[1 + 3 * j], doubles[2 + 3 * j], doubles[3 + 3 * j]};
        construct_bezier_curve(ints[0]);
        return 1;
    }
    if (!bezier.initialised) {
        reset_bezier_state();
        bezier.initialised = true;
    }
    for (int k = 1; k <= count; k++) {
        const char* w = argv[k];
        if (!std::strcmp(w, "in") || !std::strcmp(w, "out")) {
            if (!set_sphere_point(w[0] == 'i')) return 1;
        } else if (match_abbrev(w, "init")) {
            reset_bezier_state();
        } else if (match_abbrev(w, "latitude") || match_abbrev(w, "longitude")) {
            const bool lat = match_abbrev(w, "latitude");
            double& angle = lat ? bezier.latitude : bezier.longitude;
            if (k < count) angle = doubles[k++];
            print_format(lat ? "latitude is %f\n" : "longitude is %f\n", angle);
        } else if (types[k - 1] & ARG_INT) {
            construct_bezier_curve(ints[k - 1]);
            return 1;
        } else {
            report_message("!something was incorrectly done");
            reset_bezier_state();
        }
    }
    return 1;
}
