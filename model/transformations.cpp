// Rigid and affine maps of the current knot: centring, translation, reflection and scaling, the
// single steps they share, the module state, and the registration of every transformation
// command. Bead positions change in place; counts and links never do.
#include "model/transformations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/argument_bounds.h"
#include "core/geometry.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "model/knot_measures.h"
#include "model/knot_arrays.h"
#include "model/knot_hooks.h"
#include "model/transform_handlers.h"
#include "model/draw_mode.h"

Vec3 swirl_axis = {0, 1, 0};
double angle_unit = 1.0;
int rotation_senses[3] = {0, 0, 0};
SavedAxes saved_axes = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0};
int print_centre_offset = 0;

void reset_transformation_state() {
    swirl_axis = {0, 1, 0};
    angle_unit = 1.0;
}

static void raise_move_flags() {
    params.dirty = 1;
    params.locdirty = 1;
}

// ---- Single steps over all beads ----

void translate_by_vector(const Vec3* v) {
    for (int i = 0; i < knot.bead_count; i++) add_vector(&knot.bead_positions[i], &knot.bead_positions[i], v);
}

void translate_all_beads(double dx, double dy, double dz) {
    Vec3 d = {dx, dy, dz};
    translate_by_vector(&d);
    raise_move_flags();
}

void scale_all_beads(double factor) {
    for (int i = 0; i < knot.bead_count; i++) mult_vector(&knot.bead_positions[i], &knot.bead_positions[i], factor);
}

// A bead at the origin has no direction of its own and stays where it is.
static void push_beads_radially(double distance) {
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        double r = vector_length(&p);
        if (r > 0) mult_vector(&p, &p, 1.0 + distance / r);
    }
}

static double lowest_bead_z() {
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    return lo.z;
}

static void rest_on_plane(double height) {
    if (knot.bead_count < 1) return;
    Vec3 d = {0, 0, height - lowest_bead_z()};
    translate_by_vector(&d);
}

// The tube (cylinder or smooth radius) rests on z = height.
static void rest_on_tube_plane(double height) {
    double r = (knot_drawing_mode & DRAW_CYLINDERS) ? params.cradius : params.sradius;
    rest_on_plane(height + r);
}

void rotate_into_basis(const Vec3 basis[3]) {
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3 p = knot.bead_positions[i];
        to_basis_coordinates(&knot.bead_positions[i], &p, &basis[0], &basis[1], &basis[2]);
    }
}

void rotate_from_basis(const Vec3 basis[3]) {
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3 p = knot.bead_positions[i];
        from_basis_coordinates(&knot.bead_positions[i], &p, &basis[0], &basis[1], &basis[2]);
    }
}

static void translate_beads(int first, int last, const Vec3* d) {
    for (int i = first; i <= last; i++) add_vector(&knot.bead_positions[i], &knot.bead_positions[i], d);
}

// ---- Centring ----

// The centre of the option, or false (after the option's complaint) when nothing may move.
static bool centre_for_option(const char* option, const Vec3& hi, const Vec3& lo, Vec3* c) {
    Vec3 box;
    midpoint(&box, &hi, &lo);
    if (!*option) {
        *c = box;
    } else if (!std::strcmp(option, "mass")) {
        knot_extents(nullptr, nullptr, c, nullptr);
    } else if (!std::strcmp(option, "ends")) {
        Vec3 sum = {0, 0, 0};
        for (int k = 0; k < knot.component_count; k++) {
            const ComponentRecord& r = knot.component_table[k];
            if (r.closed) {
                report_message("!not valid for closed components");
                return false;
            }
            add_vector(&sum, &sum, &knot.bead_positions[r.first_bead]);
            add_vector(&sum, &sum, &knot.bead_positions[r.last_bead]);
        }
        if (knot.component_count < 1) return false;
        mult_vector(c, &sum, 0.5 / knot.component_count);
    } else {
        // Single letters keep that coordinate of the box centre; pairs (either order) keep two.
        static const struct {
            const char* word;
            int keep[3];
        } kAxisOptions[] = {{"x", {1, 0, 0}},  {"y", {0, 1, 0}},  {"z", {0, 0, 1}},  {"xy", {1, 1, 0}},
                            {"yx", {1, 1, 0}}, {"xz", {1, 0, 1}}, {"zx", {1, 0, 1}}, {"yz", {0, 1, 1}},
                            {"zy", {0, 1, 1}}};
        for (const auto& o : kAxisOptions) {
            if (!std::strcmp(option, o.word)) {
                set_vector(c, o.keep[0] ? box.x : 0, o.keep[1] ? box.y : 0, o.keep[2] ? box.z : 0);
                return true;
            }
        }
        report_formatted_string("!unknown option `%s'", option);
        return false;
    }
    return true;
}

void centre_knot_by_option(const char* option, Vec3* max_out, Vec3* min_out) {
    if (knot.bead_count < 1) return;
    if (!option) option = "";
    Vec3 hi, lo, c;
    bounding_box(&hi, &lo);
    save_undo_state();
    if (!centre_for_option(option, hi, lo, &c)) return;
    Vec3 minus_c;
    negate_vector(&minus_c, &c);
    translate_by_vector(&minus_c);
    shift_knot_followers(c);
    if (max_out) subtract_vectors(max_out, &hi, &c);
    if (min_out) subtract_vectors(min_out, &lo, &c);
    if (print_centre_offset) {
        print_format("%f %f %f\n", c.x, c.y, c.z);
        print_centre_offset = 0;
    }
    raise_move_flags();
}

void centre_knot() { centre_knot_by_option(""); }

static int centre_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    const char* option = argument_word(argv, 1, argc);
    if (!std::strcmp(option, "-offset")) {
        print_centre_offset = 1;
        option = argument_word(argv, 2, argc);
    }
    centre_knot_by_option(option);
    return 1;
}

// ---- Translation ----

void translate_component_range(const char* mode, int c, const Vec3& point) {
    if (c < 0 || c >= knot.component_count) return;
    const ComponentRecord& r = knot.component_table[c];
    if (r.last_bead < r.first_bead) return;
    Vec3 d = point;
    if (mode && !std::strcmp(mode, "to")) subtract_vectors(&d, &point, &knot.bead_positions[r.first_bead]);
    translate_beads(r.first_bead, r.last_bead, &d);
    raise_move_flags();
}

// The general translate form with the command's words and values (argv[1] .. argv[argc]):
// "DX DY DZ [COMP]" or "to X Y Z [COMP]".
static void translate_component_range(char argv[][kWordSize], const int* ints, const double* doubles, int argc) {
    if (knot.component_count < 1) return;
    save_undo_state();
    const int last = knot.component_count - 1;
    // The component word of the one-component forms: a prefix of "last", else its number.
    auto component_at = [&](int word) { return match_abbrev(argument_word(argv, word, argc), "last") ? last : ints[word - 1]; };
    if (match_abbrev(argument_word(argv, 1, argc), "to")) {
        int c = 0;
        bool one = argc == 5;
        if (one) {
            c = component_at(5);
            c = c < 0 ? 0 : (c > last ? last : c);
        }
        const ComponentRecord& r = knot.component_table[c];
        Vec3 target = {doubles[1], doubles[2], doubles[3]}, d;
        subtract_vectors(&d, &target, &knot.bead_positions[r.first_bead]);
        if (one) translate_beads(r.first_bead, r.last_bead, &d);
        else translate_by_vector(&d);
        raise_move_flags();
        return;
    }
    Vec3 d = {doubles[0], doubles[1], doubles[2]};
    if (argc == 4) {
        int c = component_at(4);
        if (c < 0 || c > last) return;  // silently: nothing to move
        translate_beads(knot.component_table[c].first_bead, knot.component_table[c].last_bead, &d);
    } else {
        translate_by_vector(&d);
    }
    raise_move_flags();
}

void translate_to_cubic_lattice() {
    if (knot.bead_count < 1) return;
    const Vec3& p = knot.bead_positions[0];
    Vec3 d = {round_to_int(p.x) - p.x, round_to_int(p.y) - p.y, round_to_int(p.z) - p.z};
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    translate_all_beads(d.x, d.y, d.z);
    if (params.verbose >= 2) print_format("translated by (%f, %f, %f) to cubic lattice\n", d.x, d.y, d.z);
}

// The translate command: the bcomp/ecomp, to lattice, to plane, to cplane, bead, radially and
// min/max forms, then the general form.
static void translate_knot(char argv[][kWordSize], const int* ints, const double* doubles, int argc) {
    const char* w1 = argument_word(argv, 1, argc);
    const char* w2 = argument_word(argv, 2, argc);
    if ((match_abbrev(w1, "bcomp") || match_abbrev(w1, "ecomp")) && argc >= 3) {
        int c = ints[1];
        if (c < 0 || c >= knot.component_count) {
            report_formatted_int("!No component with index number `%d'", c);
            return;
        }
        const ComponentRecord& r = knot.component_table[c];
        const Vec3& end = knot.bead_positions[w1[0] == 'b' ? r.first_bead : r.last_bead];
        Vec3 target = {doubles[2], doubles[3], doubles[4]}, d;
        subtract_vectors(&d, &target, &end);
        translate_by_vector(&d);
        raise_move_flags();
        return;
    }
    bool to = match_abbrev(w1, "to");
    if (to && match_abbrev(w2, "lattice") && argc == 2) {
        translate_to_cubic_lattice();
        return;
    }
    if (to && match_abbrev(w2, "plane") && argc >= 2) {
        if (knot.bead_count < 1) return;
        rest_on_plane(doubles[2]);
        raise_move_flags();
        return;
    }
    if (to && match_abbrev(w2, "cplane") && argc >= 2) {
        if (knot.bead_count < 1) return;
        rest_on_tube_plane(doubles[2]);
        raise_move_flags();
        return;
    }
    if (match_abbrev(w1, "bead") && argc >= 3) {
        int b = ints[1];
        if (b < 0 || b >= knot.bead_count) {
            report_formatted_int("!No bead with index number `%d'", b);
            return;
        }
        Vec3 target = {doubles[2], doubles[3], doubles[4]}, d;
        subtract_vectors(&d, &target, &knot.bead_positions[b]);
        translate_by_vector(&d);
        raise_move_flags();
        return;
    }
    if (match_abbrev(w1, "radially")) {
        if (knot.bead_count < 1) return;
        push_beads_radially(doubles[1]);
        raise_move_flags();
        return;
    }
    if ((!std::strncmp(w1, "min", 3) || !std::strncmp(w1, "max", 3)) && argc == 3 && !std::strcmp(w2, "to")) {
        int axis = w1[3] == 'x' ? 0 : (w1[3] == 'y' ? 1 : (w1[3] == 'z' ? 2 : -1));
        if (axis < 0 || knot.bead_count < 1) return;
        Vec3 hi, lo, d = {0, 0, 0};
        bounding_box(&hi, &lo);
        d[axis] = doubles[2] - (w1[1] == 'i' ? lo[axis] : hi[axis]);
        translate_by_vector(&d);
        raise_move_flags();
        return;
    }
    translate_component_range(argv, ints, doubles, argc);
}

static int translate_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    FiniteResultGuard guard;
    translate_knot(argv, ints, doubles, argc);
    guard.keep_if_sound();
    return 1;
}

// ---- Reflection ----

// Beads first..last of the range the letters act on.
struct BeadRange {
    int first, last;
};

static void negate_coordinate(const BeadRange& range, int axis) {
    for (int i = range.first; i <= range.last; i++) knot.bead_positions[i][axis] = -knot.bead_positions[i][axis];
}

static Vec3 range_box_centre(const BeadRange& range) {
    Vec3 hi = knot.bead_positions[range.first], lo = hi, c;
    for (int i = range.first + 1; i <= range.last; i++) {
        max_vector(&hi, &hi, &knot.bead_positions[i]);
        min_vector(&lo, &lo, &knot.bead_positions[i]);
    }
    midpoint(&c, &hi, &lo);
    return c;
}

void reflect_knot(const char* letters, int component, const char* component_word, int argc) {
    if (knot.component_count < 1) return;
    if (argc < 1) {
        report_message("!needs more arguments");
        return;
    }
    if (!letters) letters = "";
    BeadRange range = {0, knot.bead_count - 1};
    if (argc == 2) {
        int c = component_index_from_word(component_word ? component_word : "", component);
        if (c < 0 || c >= knot.component_count) return;
        range = {knot.component_table[c].first_bead, knot.component_table[c].last_bead};
    }
    if (range.last < range.first) return;
    save_undo_state();
    Vec3 box_centre = {0, 0, 0};  // what "G" adds back: the centre the last "g" took away
    bool acted = false;
    for (const char* l = letters; *l; l++) {
        switch (*l) {
            case 'x': negate_coordinate(range, 0); break;
            case 'y': negate_coordinate(range, 1); break;
            case 'z': negate_coordinate(range, 2); break;
            case 'r': {
                // In the frame (u, w, n) of the normal n the reflection negates the n coordinate.
                Vec3 n, u, w;
                random_unit_vector(&n);
                if (params.verbose >= 4) print_format("reflection plane (%f, %f, %f)\n", n.x, n.y, n.z);
                perpendicular_pair(&u, &w, &n);
                for (int i = range.first; i <= range.last; i++) {
                    Vec3 c;
                    to_basis_coordinates(&c, &knot.bead_positions[i], &u, &w, &n);
                    c.z = -c.z;
                    from_basis_coordinates(&knot.bead_positions[i], &c, &u, &w, &n);
                }
                break;
            }
            case 'g': {
                box_centre = range_box_centre(range);
                Vec3 minus;
                negate_vector(&minus, &box_centre);
                translate_beads(range.first, range.last, &minus);
                break;
            }
            case 'G': translate_beads(range.first, range.last, &box_centre); break;
            case 'Q':
                for (int axis = 0; axis < 3; axis++)
                    if (rand_uniform() < 0.5) negate_coordinate(range, axis);
                break;
            case 'W':
                if (knot_writhe_quietly() < 0) {
                    negate_coordinate(range, 2);
                    break;
                }
                if (acted) raise_move_flags();
                return;
            default:
                report_message("Unknown option, choose from: x y z r g G Q W");
                // The letters before this one have moved the beads: the picture must follow.
                if (acted) raise_move_flags();
                return;
        }
        acted = true;
    }
    params.dirty = 1;
    if (argc == 2) params.locdirty = 1;
}

static int reflect_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    reflect_knot(argument_word(argv, 1, argc), ints[1], argument_word(argv, 2, argc), argc);
    return 1;
}

// ---- Scaling ----

static void print_scale_usage() {
    print_text("scale SCALE\n");
    print_text("scale SCALE COMP\n");
    print_text("scale SCALE-x SCALE-y SCALE-z\n");
    print_text("scale SCALE-x SCALE-y SCALE-z COMP\n");
    print_text("COMP, if present, then scale only component with that number\n");
    print_text("scale keep SCALE\n");
}

// The measures multiply several coordinate differences (the exact Gauss integrals, the crossing
// tests) and start some searches from fixed bounds (thickness): below an extent of 1e-30 along an
// axis or past coordinates of kLargestCoordinate their answers are wrong. A factor is refused when it
// would take beads `first`..`last` there, further than they already are; these bounds are absolute,
// not relative, because they come from the range of doubles, not from the knot.
static const double kSmallestExtent = 1e-30;

static bool scale_keeps_measures(int first, int last, double fx, double fy, double fz) {
    if (first > last) return true;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = first; i <= last; i++) {
        const Vec3& p = knot.bead_positions[i];
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    // Each axis on its own: a knot pressed nearly flat along one (a factor of 0 flattens it
    // exactly and is let through) is measured wrongly too.
    const double f[3] = {std::fabs(fx), std::fabs(fy), std::fabs(fz)};
    double largest = 0, scaled_largest = 0;
    bool too_thin = false;
    for (int k = 0; k < 3; k++) {
        const double span = hi[k] - lo[k], reach = std::max(std::fabs(lo[k]), std::fabs(hi[k]));
        const double scaled_span = span * f[k];
        if (scaled_span > 0 && scaled_span < kSmallestExtent && scaled_span < span) too_thin = true;
        largest = std::max(largest, reach);
        scaled_largest = std::max(scaled_largest, reach * f[k]);
    }
    if (too_thin) {
        report_message("!scale factor too small: the knot would measure less than 1e-30 along an axis");
        return false;
    }
    if (scaled_largest > kLargestCoordinate && scaled_largest > largest) {
        report_message("!scale factor too large: coordinates would pass 1e15");
        return false;
    }
    return true;
}

// Zero and negative factors are applied as given.
static void scale_range(int first, int last, double fx, double fy, double fz) {
    if (!scale_keeps_measures(first, last, fx, fy, fz)) return;
    save_undo_state();
    for (int i = first; i <= last; i++) {
        Vec3& p = knot.bead_positions[i];
        p.x *= fx;
        p.y *= fy;
        p.z *= fz;
    }
    raise_move_flags();
}

void scale_knot(int component, const char* component_word, int count, double fx, double fy, double fz) {
    if (count == 0) {
        print_scale_usage();
        return;
    }
    if (knot.component_count < 1) return;
    if (count == 1 || count == 2) {
        scale_range(0, knot.bead_count - 1, fx, fx, fx);
    } else if (count == 3) {
        scale_range(0, knot.bead_count - 1, fx, fy, fz);
    } else if (count == 4) {
        int c = component_index_from_word(component_word ? component_word : "", component);
        if (c < 0 || c >= knot.component_count) {
            report_formatted_int("value %d is out of range", c);
            return;
        }
        scale_range(knot.component_table[c].first_bead, knot.component_table[c].last_bead, fx, fy, fz);
    } else {
        report_message("!Wrong number of arguments.");
    }
}

static void scale_components(char argv[][kWordSize], const int* ints, const double* doubles, const unsigned char* types,
                      int argc) {
    if (argc == 0) {
        print_scale_usage();
        return;
    }
    if (knot.component_count < 1) return;
    // A uniform factor that is no number, zero or not finite would put every bead on one point or
    // nowhere. One axis's factor may be 0 (a flat diagram) as long as another is not.
    const bool keep = argc <= 2 && match_abbrev(argv[1], "keep");
    if (keep && argc == 1) {
        report_message("!scale keep needs a factor");
        return;
    }
    if (argc <= 2) {
        // A typed number after keep goes on to keep's own test of its sign.
        const int k = keep ? 1 : 0;
        const bool keep_number = keep && types[k] != ARG_TEXT && argv[k + 1][0] && std::isfinite(doubles[k]);
        if (!keep_number && !usable_factor(argv[k + 1], types[k], doubles[k])) return;
    } else if (argc <= 4) {
        bool any = false;
        for (int k = 0; k < 3; k++) {
            if (doubles[k] == 0 && types[k] != ARG_TEXT && argv[k + 1][0]) continue;
            if (!usable_factor(argv[k + 1], types[k], doubles[k])) return;
            any = true;
        }
        if (!any) {
            report_message("!scale factors must not all be zero");
            return;
        }
    }
    if (keep) {
        double s = doubles[1];
        if (!(s > 0)) {
            report_message("!scale factor must be positive");
            return;
        }
        if (!scale_keeps_measures(0, knot.bead_count - 1, s, s, s)) return;
        // The view shrinks as the knot grows, and the tubes or beads grow with it: the picture keeps its size.
        params.vscale /= s;
        if (knot_drawing_mode & (DRAW_SMOOTH_TUBES | DRAW_CYLINDERS)) params.cyl_rad *= s;
        if (knot_drawing_mode & DRAW_BEADS) params.bradius *= s;
        scale_knot(0, "", 1, s, s, s);
        return;
    }
    scale_knot(argc == 4 ? ints[3] : 0, argument_word(argv, 4, argc), argc, doubles[0], doubles[1], doubles[2]);
}

static int scale_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    FiniteResultGuard guard;
    scale_components(argv, ints, doubles, types, argc);
    guard.keep_if_sound();
    return 1;
}

static void reset_rotation_senses() { set_rotation_senses("reset", "", 1); }

void register_transformation_commands() {
    // The reset restores the module's state at its places in the fixed order.
    join_reset_place(RESET_STEP_6, reset_transformation_state);
    join_reset_place(RESET_STEP_12, reset_rotation_senses);
    register_command("centre,center,cent", centre_command, kOpenInClosedWorld);
    register_command("about", about_command, kOpenInClosedWorld);
    register_command("align", align_command, kOpenInClosedWorld);
    register_command("translate,trans,tran", guarded_handler<translate_command>, kOpenInClosedWorld);
    register_command("skew", skew_command, kOpenInClosedWorld);
    register_command("swirl", swirl_command, kOpenInClosedWorld);
    register_command("stretch", stretch_command, kOpenInClosedWorld);
    register_command("scale", scale_command, kOpenInClosedWorld);
    register_command("reflect,refl", reflect_command, kOpenInClosedWorld);
    register_command("rotsense", rotsense_command, kOpenInClosedWorld);
}
