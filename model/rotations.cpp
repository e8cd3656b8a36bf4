// Rotations of the knot about the coordinate axes (about, rotsense) and its alignment with a
// triangle of beads, its principal axes, a cylinder, a crossing or a bead (align). Rotations turn
// bead velocities with the positions; the view matrix is only touched with graphics on, through
// our own 4 x 4 arithmetic, so every alignment also works headless.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/geometry.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_measures.h"
#include "model/knot_arrays.h"
#include "model/knot_hooks.h"
#include "model/principal_axes.h"
#include "model/transform_handlers.h"
#include "model/transformations.h"
#include "core/turn_fractions.h"
#include "model/view_matrix.h"

// ---- Rotation about an axis ----

// The axis index of x, X, 0 / y, Y, 1 / z, Z, 2; -1 for anything else.
static int axis_index(char axis) {
    switch (axis) {
        case 'x': case 'X': case '0': return 0;
        case 'y': case 'Y': case '1': return 1;
        case 'z': case 'Z': case '2': return 2;
        default: return -1;
    }
}

// A right-handed turn by theta about axis k turns the pair (i, j) = (k+1, k+2) mod 3:
// (p_i, p_j) -> (c p_i - s p_j, s p_i + c p_j). Sense L swaps i and j, which reverses the turn.
bool rotate_component_about(int c, char axis, int centre_mode, double degrees) {
    int k = axis_index(axis);
    if (k < 0 || c < 0 || c >= knot.component_count) return false;
    int i = (k + 1) % 3, j = (k + 2) % 3;
    if (rotation_senses[k]) std::swap(i, j);
    save_undo_state();
    const ComponentRecord& r = knot.component_table[c];
    Vec3 centre = {0, 0, 0};
    if (centre_mode == 1) {
        centre = knot.bead_positions[r.first_bead];
    } else if (centre_mode == 2) {
        component_centre(&centre, c);
    } else if (centre_mode == 3) {
        Vec3 hi, lo;
        component_bounding_box(&hi, &lo, c);
        midpoint(&centre, &hi, &lo);
    }
    const double theta = degrees * (M_PI / 180.0), s = std::sin(theta), co = std::cos(theta);
    motion_written();  // a turned zero velocity may be -0.0
    for (int b = r.first_bead; b <= r.last_bead; b++) {
        Vec3& p = knot.bead_positions[b];
        Vec3& v = knot.bead_velocities[b];
        double pi = p[i] - centre[i], pj = p[j] - centre[j];
        p[i] = co * pi - s * pj + centre[i];
        p[j] = s * pi + co * pj + centre[j];
        double vi = v[i], vj = v[j];
        v[i] = co * vi - s * vj;
        v[j] = s * vi + co * vj;
    }
    params.dirty = 1;
    params.locdirty = 1;
    return true;
}

bool rotate_component(int component, char axis, double degrees) {
    return rotate_component_about(component, axis, 0, degrees);
}

static void print_angle_units() {
    print_format("angle units are %f degrees / %f turns / %f hours / %f radians\n", angle_unit, angle_unit / 360.0,
                 angle_unit / 15.0, angle_unit * M_PI / 180.0);
}

// "about inunits VALUE[UNIT]": the unit letters are d (degrees), h (hours of 15 degrees),
// r (radians) and t (turns).
static void set_angle_unit(const char* angle_word, int argc, double angle) {
    if (argc > 1) {
        size_t n = std::strlen(angle_word);
        if (n < 2) {
            print_text("example usages:\nrotate inunits 1d\nrotate inunits 1t\nrotate inunits 1h\nrotate inunits 1r\n");
            print_text("where `1' can be any number and can use `about' instead of `rotate'\n");
            return;
        }
        char unit = angle_word[n - 1];
        double u = angle;
        if (std::isalpha(static_cast<unsigned char>(unit))) {
            double size;
            switch (unit) {
                case 'd': size = 1.0; break;
                case 'h': size = 15.0; break;
                case 'r': size = 57.29577951308232; break;
                case 't': size = 360.0; break;
                default:
                    report_format("!unknown unit `%c', use one of :d r h t", unit);
                    return;
            }
            u = std::atof(angle_word) * size;
        }
        angle_unit = u;
    }
    print_angle_units();
}

void rotate_knot_by_arguments(const char* axis_word, const char* angle_word, int component, const char* component_word,
                              int argc, double angle) {
    if (!angle_word) angle_word = "";
    if (!component_word) component_word = "";
    if (std::strlen(angle_word) >= 3 && std::strchr(angle_word, '/')) {
        if (!fraction_of_turn_to_degrees(angle_word, &angle)) return;
    }
    if (match_abbrev(axis_word, "inunits")) {
        set_angle_unit(angle_word, argc, angle);
        return;
    }
    if (argc <= 1) {
        report_message("needs more arguments");
        return;
    }
    const double degrees = angle * angle_unit;
    // A large angle unit carries a finite angle past the range of doubles, and turning by an
    // infinite angle would leave NaN in every bead and velocity it touched.
    if (!std::isfinite(degrees)) {
        report_message("!numbers out of range: the knot is left as it was");
        return;
    }
    const char axis = axis_word[0];
    const char how = axis ? axis_word[1] : '\0';
    const int mode = how == 'b' ? 3 : (how == 'c' ? 2 : (how == 'f' ? 1 : 0));
    if (argc == 2) {
        for (int c = 0; c < knot.component_count; c++) {
            if (!rotate_component_about(c, axis, mode, degrees)) {
                report_message("!unknown axis of rotation");
                return;
            }
        }
        params.dirty = 1;
        return;
    }
    int c = match_abbrev(component_word, "last") ? knot.component_count - 1 : component;
    if (c < 0 || c >= knot.component_count) {
        if (params.verbose) report_message("!no component with that number");
        return;
    }
    if (!rotate_component_about(c, axis, mode, degrees)) {
        report_message("!unknown axis of rotation");
        return;
    }
    knot_changed();
    params.locdirty = 1;
    params.dirty = 1;
}

void rotate_knot_default(const char* axis_word, int component, const char* component_word, int argc, double angle) {
    rotate_knot_by_arguments(axis_word, "", component, component_word, argc, angle);
}

// A knot loaded near the range of doubles can be turned past it (a bead at (1e308, 1e308) turned by
// 45 degrees), so the turning commands keep their result only when it stays finite.
int about_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    FiniteResultGuard guard;
    rotate_knot_by_arguments(argument_word(argv, 1, argc), argument_word(argv, 2, argc), ints[2],
                             argument_word(argv, 3, argc), argc, doubles[1]);
    guard.keep_if_finite();
    return 1;
}

// ---- Rotation senses ----

static void print_rotation_senses() {
    print_format("rotation senses set to %c %c %c\n", rotation_senses[0] ? 'L' : 'R', rotation_senses[1] ? 'L' : 'R',
                 rotation_senses[2] ? 'L' : 'R');
}

void set_rotation_senses(const char* axis_word, const char* sense_word, int argc) {
    if (!axis_word) axis_word = "";
    if (!sense_word) sense_word = "";
    if (match_abbrev(axis_word, "reset")) {
        for (int& s : rotation_senses) {
            s = 0;
            print_rotation_senses();
        }
        return;
    }
    if (argc == 2) {
        int k = axis_index(axis_word[0]);
        if (k < 0) {
            report_message("!unknown option");
            return;
        }
        rotation_senses[k] = (sense_word[0] == 'r' || sense_word[0] == 'R') ? 0 : 1;
    }
    print_rotation_senses();
}

int rotsense_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    set_rotation_senses(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argc);
    return 1;
}

// ---- Alignment ----

// Normalising a zero vector leaves it zero here, so a degenerate direction shows as a zero result.
static Vec3 unit_or_zero(const Vec3& v) {
    Vec3 u = v;
    normalize_vector(&u, &v);
    return u;
}

// The triangle's centroid goes to the origin, B1 onto the positive x axis and the normal onto z.
static void align_triangle(int b1, int b2, int b3) {
    const int n = knot.bead_count;
    bool good = b1 >= 0 && b2 >= 0 && b3 >= 0 && b1 != b2 && b1 != b3 && b2 != b3 && b1 < n && b2 < n && b3 < n;
    Vec3 e12, e13, normal = {0, 0, 0};
    if (good) {
        subtract_vectors(&e12, &knot.bead_positions[b2], &knot.bead_positions[b1]);
        subtract_vectors(&e13, &knot.bead_positions[b3], &knot.bead_positions[b1]);
        cross_product(&normal, &e12, &e13);
    }
    // Three beads on one line span no plane: aligning with them would flatten the knot.
    if (!good || vector_length_squared(&normal) == 0) {
        report_message("!bad values for parameters");
        return;
    }
    Vec3 centroid;
    add_vector(&centroid, &knot.bead_positions[b1], &knot.bead_positions[b2]);
    add_vector(&centroid, &centroid, &knot.bead_positions[b3]);
    mult_vector(&centroid, &centroid, -1.0 / 3.0);
    save_undo_state();
    translate_by_vector(&centroid);
    Vec3 basis[3];
    basis[2] = unit_or_zero(normal);
    basis[0] = unit_or_zero(knot.bead_positions[b1]);
    cross_product(&basis[1], &basis[2], &basis[0]);
    rotate_into_basis(basis);
    params.dirty = 1;
    params.locdirty = 1;
}

// Sets the rotation block of m to the rows e1, e2, e3 (column-major: element 4c + r).
static void set_rotation_rows(Matrix4* m, const Vec3& e1, const Vec3& e2, const Vec3& e3) {
    const Vec3* rows[3] = {&e1, &e2, &e3};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m->m[4 * c + r] = (*rows[r])[c];
}

static void principal_axes_step(const char* sub) {
    if (knot.bead_count <= 2) {
        report_message("!too few beads");
        return;
    }
    if (!std::strcmp(sub, "tosaved")) {
        if (!saved_axes.saved) {
            report_message("no axes saved");
            return;
        }
        const Vec3 basis[3] = {saved_axes.e1, saved_axes.e2, saved_axes.e3};
        save_undo_state();
        rotate_into_basis(basis);
        params.dirty = 1;
        return;
    }
    Vec3 major = {0, 0, 0}, second = {0, 0, 0};
    double ratio = principal_axes_of_knot(&major, &second);
    if (is_zero_vector(&major)) return;  // the decomposition failed and said so
    saved_axes.e3 = major;
    saved_axes.e1 = second;
    if (!std::strcmp(sub, "ratio")) {
        print_format("ratio of maximum to minimum moment is %.7g\n", ratio);
        return;
    }
    // e2 = e3 x e1 is the axis of the smallest moment, and (e1, e2, e3) is right-handed.
    cross_product(&saved_axes.e2, &saved_axes.e3, &saved_axes.e1);
    const Vec3 basis[3] = {saved_axes.e1, saved_axes.e2, saved_axes.e3};
    if (!std::strcmp(sub, "save")) {
        print_text("saved the axes, to align another knot to\n");
        print_text("these axes, enter `align tosaved'\n");
        saved_axes.saved = 1;
        return;
    }
    if (!std::strcmp(sub, "view")) {
        if (!graphics_enabled) return;
        if (params.verbose >= 2) print_text("rotating the view only\n");
        set_rotation_rows(&view_matrix, basis[0], basis[1], basis[2]);
        view_matrix_changed();
        return;
    }
    bool turn_beads = !*sub || !std::strcmp(sub, "legacy") || !std::strcmp(sub, "keep") || !std::strcmp(sub, "wkeep");
    if (turn_beads) {
        save_undo_state();
        rotate_into_basis(basis);
        params.locdirty = 1;
    }
    if (!std::strcmp(sub, "keep") && graphics_enabled) {
        // The beads are now R p; the view V' = V R^T shows them as V showed p.
        Matrix4 axes = view_matrix, axes_t, product = view_matrix;
        set_rotation_rows(&axes, basis[0], basis[1], basis[2]);
        transpose_matrix4(&axes_t, &axes);
        multiply_matrix4_gl(&product, &axes_t);
        set_view_matrix(&product);
    }
    if (!std::strcmp(sub, "wkeep") && graphics_enabled) {
        print_text("incorrect implementation\n");
        Matrix4 axes_t = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        set_rotation_rows(&axes_t, basis[0], basis[1], basis[2]);
        transpose_rotation_in_place(&axes_t);
        multiply_matrix4_gl(&view_matrix, &axes_t);
        view_matrix_changed();
    }
    params.dirty = 1;
}

// The segment from bead b to its successor is turned onto the z axis (and then onto the target
// direction when one is given); stick turns about bead b itself, cyl about the origin.
static void align_cylinder(bool stick, int b, int nvalues, const double* target_values) {
    if (b < 0 || b >= knot.bead_count) {
        report_message("!Bad value for cylinder number.");
        return;
    }
    Vec3 axis, raw_target = {target_values[0], target_values[1], target_values[2]};
    subtract_vectors(&axis, &knot.bead_positions[knot.next_bead[b]], &knot.bead_positions[b]);
    // A segment of zero length has no direction, and neither has a zero target: turning onto
    // either would collapse the knot.
    if (vector_length_squared(&axis) == 0) {
        report_message("!Bad value for cylinder number.");
        return;
    }
    // Divided by its largest entry first: the length of (-1e308, 1, 1) overflows and turning onto
    // it would collapse the knot as a zero target would.
    const double largest = std::max({std::fabs(raw_target.x), std::fabs(raw_target.y), std::fabs(raw_target.z)});
    if (nvalues > 1 && (!(largest > 0) || !std::isfinite(raw_target.x) || !std::isfinite(raw_target.y) ||
                        !std::isfinite(raw_target.z))) {
        report_message("!bad values for parameters");
        return;
    }
    if (nvalues > 1) raw_target = {raw_target.x / largest, raw_target.y / largest, raw_target.z / largest};
    save_undo_state();
    const Vec3 old = knot.bead_positions[b];
    if (stick) {
        Vec3 minus;
        negate_vector(&minus, &old);
        translate_by_vector(&minus);
    }
    Vec3 basis[3];
    basis[2] = unit_or_zero(axis);
    perpendicular_pair(&basis[0], &basis[1], &basis[2]);
    rotate_into_basis(basis);
    if (nvalues > 1) {
        basis[2] = unit_or_zero(raw_target);
        perpendicular_pair(&basis[0], &basis[1], &basis[2]);
        rotate_from_basis(basis);
    }
    if (stick) translate_by_vector(&old);
    params.dirty = 1;
    params.locdirty = 1;
}

// Turns the knot about z so that the point (u, v) of the projection plane lies on the positive y axis.
static void turn_onto_y_axis(double u, double v) {
    rotate_knot_by_arguments("z", "", 0, "", 2, 90.0 - std::atan2(v, u) * 180.0 / M_PI);
}

// The crossing with that number in the current projection comes to lie on the positive y axis.
static void align_crossing(int id) {
    double u = 0, v = 0;
    if (crossing_point_in_projection(id, &u, &v)) turn_onto_y_axis(u, v);
}

// The bead comes to lie above the positive y axis.
static void align_bead(int b) {
    if (b < 0 || b >= knot.bead_count) {
        report_formatted_int("!No bead with index number `%d'", b);
        return;
    }
    turn_onto_y_axis(knot.bead_positions[b].x, knot.bead_positions[b].y);
}

static void align_command_body(char argv[][kWordSize], const int* ints, const double* doubles, int argc) {
    if (knot.bead_count <= 2) {
        if (params.verbose) report_message("nothing to align");
        return;
    }
    const char* w1 = argument_word(argv, 1, argc);
    const char* w2 = argument_word(argv, 2, argc);
    if (match_abbrev(w1, "triangle")) {
        align_triangle(ints[1], ints[2], ints[3]);
    } else if (match_abbrev(w1, "axes") || match_abbrev(w1, "axis")) {
        centre_knot_by_option("mass");
        principal_axes_step(w2);
    } else if (!std::strcmp(w1, "save") || !std::strcmp(w1, "tosaved")) {
        principal_axes_step(w1);
    } else if (match_abbrev(w1, "ncaxes") || match_abbrev(w1, "ncaxis")) {
        principal_axes_step(w2);
    } else if (match_abbrev(w1, "stick")) {
        align_cylinder(true, ints[1], argc - 1, doubles + 2);
    } else if (match_abbrev(w1, "crossing") || match_abbrev(w1, "xing")) {
        align_crossing(ints[1]);
    } else if (match_abbrev(w1, "bead")) {
        align_bead(ints[1]);
    } else if (match_abbrev(w1, "cyl")) {
        align_cylinder(false, ints[1], argc - 1, doubles + 2);
    } else {
        report_formatted_string("!unknown option `%s' (choose from: triangle axes ncaxes save tosaved stick xing bead cyl)", w1);
    }
}

int align_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    FiniteResultGuard guard;
    align_command_body(argv, ints, doubles, argc);
    guard.keep_if_finite();
    return 1;
}
