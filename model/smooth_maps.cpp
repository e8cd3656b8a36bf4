// Smooth non-rigid maps of the knot: skew (a linear widening along an axis), swirl (a turn about
// an axis that grows with the height along it) and stretch (a slab stretched along an axis, with
// everything beyond it carried along).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_measures.h"
#include "model/knot_arrays.h"
#include "model/transform_handlers.h"
#include "model/transformations.h"

// ---- Skew ----

// With d the direction, every bead's two other coordinates are multiplied by
// 1 + (F - 1) (p[d] - min[d]) / (max[d] - min[d]): factor 1 at the low end of the box, F at the high end.
static void skew_knot(const char* word, int argc, double value1, double value2) {
    if (knot.component_count < 1) return;
    if (!word) word = "";
    const char c0 = word[0];
    const bool axis_letter = c0 == 'x' || c0 == 'y' || c0 == 'z';
    const int d = axis_letter ? c0 - 'x' : 2;
    double factor = 2.0;
    if (argc == 1) {
        factor = axis_letter ? 2.0 : value1;
    } else if (argc == 2) {
        if (!axis_letter) {
            report_message("!bad value for parameter");
            return;
        }
        factor = value2;
    }
    if (params.Debug) {
        std::printf("skewing by %f in %d direction\n", factor, d);
        std::fflush(stdout);
    }
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    const double range = hi[d] - lo[d];
    if (range == 0) {
        report_message("!range is zero, ignoring");
        return;
    }
    save_undo_state();
    const double k = (factor - 1.0) / range;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double f = 1.0 + k * (p[d] - lo[d]);
        for (int a = 0; a < 3; a++)
            if (a != d) p[a] *= f;
    }
    params.dirty = 1;
}

int skew_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    FiniteResultGuard guard;
    skew_knot(argument_word(argv, 1, argc), argc, doubles[0], doubles[1]);
    guard.keep_if_sound();
    return 1;
}

// ---- Swirl ----

// In the frame (v, u, axis), with u perpendicular to the axis and v = axis x u, a bead at height
// h = p . axis turns in the (v, u) plane by a h degrees.
static void swirl_knot(char axis_letter, double degrees_per_unit) {
    Vec3 axis;
    switch (axis_letter) {
        case 'x': axis = {1, 0, 0}; break;
        case 'y': axis = {0, 1, 0}; break;
        case 'z': axis = {0, 0, 1}; break;
        case 'r': random_unit_vector(&axis); break;
        case 'a': axis = swirl_axis; break;
        default:
            report_format("!unknown axis `%c'", std::isprint(static_cast<unsigned char>(axis_letter)) ? axis_letter : '?');
            return;
    }
    swirl_axis = axis;
    Vec3 raw, u, v;
    perpendicular_vector(&raw, &axis);
    u = raw;
    normalize_vector(&u, &raw);
    cross_product(&v, &axis, &u);
    if (params.Debug)
        print_format("swirling about the %c-axis (%.1f, %.1f, %.1f) by angle of %f degrees\n", axis_letter, axis.x, axis.y,
                     axis.z, degrees_per_unit);
    save_undo_state();
    const double per_unit = degrees_per_unit * M_PI / 180.0;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double x = dot_product(&p, &v), y = dot_product(&p, &u), h = dot_product(&p, &axis);
        const double rho = std::sqrt(x * x + y * y), theta = std::atan2(y, x) + per_unit * h;
        const double c = rho * std::cos(theta), s = rho * std::sin(theta);
        set_vector(&p, v.x * c + u.x * s + axis.x * h, v.y * c + u.y * s + axis.y * h, v.z * c + u.z * s + axis.z * h);
    }
    params.dirty = 1;
}

// The largest |y| of the box, for the "ends" form; 0 (after the complaint) when there is none.
static double swirl_end_extent() {
    if (knot.component_count < 1) {
        report_message("!nothing to swirl");
        return 0;
    }
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    double e = std::fmax(hi.y, -lo.y);
    if (e == 0) report_message("!extent is y-direction is zero, can't swirl");
    return e;
}

static void swirl_command_body(char argv[][kWordSize], const int* ints, const double* doubles, const unsigned char* types,
                        int argc) {
    const char* w1 = argument_word(argv, 1, argc);
    if (argc == 0) {
        swirl_knot('y', 1.0);
    } else if (argc == 1) {
        if (match_abbrev(w1, "ends")) {
            double e = swirl_end_extent();
            if (e != 0) swirl_knot('y', 45.0 / e);
        } else if (types[0] == ARG_TEXT) {
            swirl_knot(w1[0], 1.0);
        } else {
            swirl_knot('y', doubles[0]);
        }
    } else if (argc == 2) {
        if (match_abbrev(w1, "ends")) {
            double e = swirl_end_extent();
            if (e != 0) swirl_knot('y', doubles[1] / e);
        } else if (std::isdigit(static_cast<unsigned char>(w1[0])) || w1[0] == '\\') {
            // 0, 1, 2 name x, y, z; other numbers name no axis.
            // In 64 bits: a typed axis number near the int range must not overflow the sum.
            long long code = 'x' + static_cast<long long>(ints[0]);
            swirl_knot(code >= 'x' && code <= 'z' ? static_cast<char>(code) : '?', doubles[1]);
        } else {
            swirl_knot(w1[0], doubles[1]);
        }
    }
}

int swirl_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    FiniteResultGuard guard;
    swirl_command_body(argv, ints, doubles, types, argc);
    guard.keep_if_sound();
    return 1;
}

// ---- Stretch ----

// With s = -1 when v1 > v2 (so the slab is always stretched from the side of v1): t = s p[axis];
// below lo = s v1 nothing moves, the slab lo..hi is stretched by F from lo, and beyond hi
// everything moves by the slab's growth.
static void stretch_knot(char argv[][kWordSize], const int* ints, const double* doubles, const unsigned char* types, int argc) {
    const char* w1 = argument_word(argv, 1, argc);
    const int axis = types[0] != ARG_TEXT ? ints[0] : w1[0] - 'x';
    if (argc < 4 || axis < 0 || axis > 2) {
        report_message("!Usage: stretch [x|y|z] v1 v2 factor");
        return;
    }
    const double a = doubles[1], b = doubles[2], f = doubles[3];
    save_undo_state();
    const double s = a > b ? -1.0 : 1.0, lo = s * a, hi = s * b, new_hi = lo + f * (hi - lo);
    for (int i = 0; i < knot.bead_count; i++) {
        double t = s * knot.bead_positions[i][axis];
        if (t < lo) continue;
        t = t <= hi ? lo + f * (t - lo) : t + (new_hi - hi);
        knot.bead_positions[i][axis] = s * t;
    }
    params.locdirty = 1;
    params.dirty = 1;
}

int stretch_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    FiniteResultGuard guard;
    stretch_knot(argv, ints, doubles, types, argc);
    guard.keep_if_sound();
    return 1;
}
