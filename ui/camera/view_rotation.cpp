// Owns every command change of the view rotation. Conventions: view_matrix is column-major and
// maps model coordinates to the eye's; a rotation "about the model's axis" is post-multiplied
// (view = view R), one "about the screen's axis" pre-multiplied (view = R view). Every change ends
// in set_view_matrix, which marks the cached camera matrices stale and the view dirty.
#include "ui/camera/view_rotation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"
#include "core/turn_fractions.h"
#include "model/view_matrix.h"

// Turns typed words, letters and numbers into changes of the single global view_matrix. Each
// handler unpacks its arguments and passes them to apply_view_rotation, viewmatrix_command or a
// more specific helper. Angles end up in rotate_about, which multiplies onto the current matrix,
// while two-letter orientations end up in viewmatrix_command, which replaces the rotation rows
// outright. Forms that give an absolute orientation first set the identity, so their result does
// not depend on the earlier view. Only the fix option goes further and moves the beads themselves.
static void fix_orientation();
static void rotationPreset(const char* pair);
static void rotationPreset(int index, int count);

// The 24 two-letter orientations (right axis, up axis; upper case for the negative axis).
static const char* const axis_pair_presets[24] = {
    "xy", "xz", "xY", "xZ", "yx", "yz", "yX", "yZ", "zx", "zy", "zX", "zY",
    "Xy", "Xz", "XY", "XZ", "Yx", "Yz", "YX", "YZ", "Zx", "Zy", "ZX", "ZY"};

// Set after the first successful preset, so the deprecation text appears once per run.
static bool preset_notice_shown = false;
static constexpr double kDegreesPerRadian = 57.29577951308232;

// ---- Rotations ----

static void rotate_about(const Vec3& axis, double degrees, bool screen_axis) {
    // Works on a copy so that view_matrix changes only through set_view_matrix, with its stale and
    // dirty marks.
    Matrix4 r, m = view_matrix;
    axis_rotation_matrix4(&r, &axis, degrees);
    if (screen_axis) premultiply_matrix4(&r, &m);
    else multiply_matrix4_gl(&m, &r);
    set_view_matrix(&m);
}

// The order matters: rotate_to_view_direction picks an entry by letter arithmetic, 'x' giving 0
// and 'z' giving 2.
static const Vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Axis letters: x y z and r (a random direction) turn about the model's axes, i j k about the
// screen's. False for any other letter.
static bool rotate_by_letter(char letter, double degrees) {
    Vec3 axis;
    bool screen = false;
    switch (letter) {
        case 'x': axis = kAxes[0]; break;
        case 'y': axis = kAxes[1]; break;
        case 'z': axis = kAxes[2]; break;
        case 'r': random_unit_vector(&axis); break;
        case 'i': axis = kAxes[0], screen = true; break;
        case 'j': axis = kAxes[1], screen = true; break;
        case 'k': axis = kAxes[2], screen = true; break;
        default: return false;
    }
    rotate_about(axis, degrees, screen);
    return true;
}

// The order of the tests decides the meaning: a two-letter word on its own is always read as an
// orientation, even a wrong one, and rotationPreset then reports it. An axis letter needs an
// angle, which angle_unit scales to degrees here because the helpers below take degrees.
void apply_view_rotation(const char* word, int count, double angle) {
    if (!std::strcmp(word, "norotate") || !std::strcmp(word, "home") || !std::strcmp(word, "identity") ||
        !std::strcmp(word, "unit")) {
        set_view_matrix(&kIdentityMatrix4);
    } else if (std::strlen(word) == 2 && count == 1) {
        rotationPreset(word);
    } else if (!std::strcmp(word, "preset")) {
        rotationPreset(round_to_int(angle), count);
    } else if (std::strlen(word) == 1 && count >= 2 && rotate_by_letter(word[0], angle * angle_unit)) {
    } else if (!std::strcmp(word, "fix")) {
        fix_orientation();
        set_view_matrix(&kIdentityMatrix4);
    } else {
        // A single letter also lands here when it has no angle or names no axis, because a false
        // rotate_by_letter lets the chain of tests go on.
        report_formatted_string("unknown option: %s", word);
    }
}

// Identity, then rotations about the model z, y and x axes (degrees).
static void rotateEulerAngles(double z, double y, double x) {
    // Starting from the identity makes the angles absolute. Each turn is post-multiplied, so the
    // matrix is Rz Ry Rx and a model point is turned about x first, then y, then z.
    set_view_matrix(&kIdentityMatrix4);
    rotate_about(kAxes[2], z, false);
    rotate_about(kAxes[1], y, false);
    rotate_about(kAxes[0], x, false);
}

// ---- Orientations by two axis letters ----

static bool axis_of_letter(char c, Vec3* out) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Relies on x, y and z being neighbours in the character set, so one range test covers all
    // three.
    if (lower < 'x' || lower > 'z') return false;
    // Upper case differs from its lowered form and gives the negative axis: 'Y' becomes (0, -1,
    // 0).
    double sign = (c == lower) ? 1.0 : -1.0;
    set_vector(out, lower == 'x' ? sign : 0.0, lower == 'y' ? sign : 0.0, lower == 'z' ? sign : 0.0);
    return true;
}

// "RU": R points to the right of the screen, U up.
static void rotationPreset(const char* pair) {
    Vec3 right, up;
    if (std::strlen(pair) != 2 || !axis_of_letter(pair[0], &right) || !axis_of_letter(pair[1], &up)) {
        report_formatted_string("!bad parameter %s, must be of form RU\n     where R and U are one of x y z X Y Z\n"
                                "     R and U are right and up pointing axes, respectively\n"
                                "     use upper case for negative axis",
                                pair);
        return;
    }
    // Comparing without case also catches opposite axes such as "xX". Parallel axes have a zero
    // cross product, which would leave the third row empty and the matrix no rotation.
    if (std::tolower(static_cast<unsigned char>(pair[0])) == std::tolower(static_cast<unsigned char>(pair[1]))) {
        report_format("!axes must be perpendicular (%c and %c are parallel)", pair[0], pair[1]);
        return;
    }
    if (params.verbose >= 2) print_format("%f %f %f   %f %f %f\n", right.x, right.y, right.z, up.x, up.y, up.z);
    // The empty word matches no keyword in viewmatrix_command, so the count of 6 selects the row
    // form. For "xz" the rows are (1, 0, 0) and (0, 0, 1), and the cross product adds (0, -1, 0).
    viewmatrix_command("", 6, right.x, right.y, right.z, up.x, up.y, up.z);
}

static int random_preset_index() { return static_cast<int>(23 * rand_uniform()); }

static void rotationPreset(int index, int count) {
    // The count includes the word preset itself, so 2 means exactly one index was given.
    if (count != 2) {
        print_text("usage: rotate preset N   (where 0 <= N <= 23)\n");
        return;
    }
    if (index < 0 || index > 23) {
        report_formatted_int("bad value of %d for preset index (should be from 0 to 23)", index);
        return;
    }
    rotationPreset(axis_pair_presets[index]);
    int a, b;
    // Redrawn until the two sample orientations in the notice differ from each other and from the
    // selected one.
    do a = random_preset_index(); while (a == index);
    do b = random_preset_index(); while (b == a || b == index);
    if (preset_notice_shown) return;
    preset_notice_shown = true;
    print_text("the `preset' option is deprecated, instead type something like:\n");
    print_format("rotate %s\nrotate %s\nrotate %s       <--- what you just selected\n", axis_pair_presets[a],
                 axis_pair_presets[b], axis_pair_presets[index]);
}

// ---- Turning a direction towards the viewer ----

// Turns the direction (x, y, z) towards the viewer with the given axis up (count: the words).
static void rotate_to_view_direction(double x, double y, double z, char up, int count) {
    // The count includes the word dir, so X, Y and Z make 4 and an up axis makes 5.
    if (count <= 3) {
        print_text("\nUsage: \n  rotate dir X Y Z [UP-AXIS]\n  where optional UP-AXIS is `x', `y' or `z' (default is y)\n"
                   "  examples:\n    rotate dir 1 1 1\n    rotate dir -1 .7 1.4 x\n");
        return;
    }
    Vec3 d = {x, y, z};
    if (x == 0 && y == 0 && z == 0) {
        report_message("!null vector specified for view direction!");
        return;
    }
    char axis = 'y';
    if (count >= 5) {
        // The digits 0, 1 and 2 are accepted as well as the letters, and only the first character
        // of the word is looked at.
        if (up == '0' || up == 'x') axis = 'x';
        else if (up == '1' || up == 'y') axis = 'y';
        else if (up == '2' || up == 'z') axis = 'z';
        else {
            report_format("!unknown axis `%c', use one of `x', `y' or 'z'", up);
            return;
        }
    }
    if (params.verbose) print_format("rotating view to direction (%f, %f, %f) with %c-axis up\n", x, y, z, axis);
    // The angles below are degrees whatever the typed angle unit is.
    set_view_matrix(&kIdentityMatrix4);
    // Here a and b are the components across the up axis that give the heading, c is the component
    // along it, and base makes up for the preparatory turns.
    double base, a, b, c;
    if (axis == 'z') {
        // These two turns bring the model's z axis to the top of the screen. The heading turn that
        // follows is about that same axis, so it leaves z upright.
        rotate_by_letter('x', -90);
        rotate_by_letter('z', 180);
        base = 90, a = y, b = x, c = z;
    } else if (axis == 'y') {
        base = 0, a = x, b = z, c = y;
    } else {
        // A quarter turn about z brings the model's x axis to the top of the screen.
        rotate_by_letter('z', 90);
        base = 90, a = z, b = y, c = x;
    }
    double elevation;
    if (a != 0 || b != 0) {
        // Swings the direction into the vertical plane through the line of sight. For (1, 1, 1)
        // with y up this is -45 degrees, which takes it to (0, 1, 1.414).
        rotate_by_letter(axis, base - std::atan2(a, b) * kDegreesPerRadian);
        Vec3 unit = d;
        normalize_vector(&unit, &d);
        const Vec3& up_axis = kAxes[axis - 'x'];
        double cosine = dot_product(&unit, &up_axis);
        // Rounding can push the dot product of two unit vectors just past 1, where acos would
        // return NaN and spoil the whole matrix.
        if (cosine > 1) cosine = 1;
        if (cosine < -1) cosine = -1;
        elevation = 90 - std::acos(cosine) * kDegreesPerRadian;
    } else {
        // The direction lies along the up axis, so there is no heading to turn by. The null vector
        // was refused above, so c is not zero and its sign picks looking from above or below.
        elevation = c > 0 ? 90 : -90;
    }
    // Tips about the screen's horizontal axis, after the heading turn, until the direction points
    // along eye z. For (1, 1, 1) the elevation is 90 - 54.74 = 35.26 degrees.
    rotate_by_letter('i', elevation);
}

// ---- Rows and their printing ----

// Rows 0 and 1 of the rotation block, "%f %f %f %f %f %f\n".
static void viewMatrix(char* out, int size) {
    const double* m = view_matrix.m;
    // In column-major storage a row is read in steps of four. Two rows are enough, since
    // viewmatrix_command rebuilds the third as their cross product.
    std::snprintf(out, static_cast<size_t>(size), "%f %f %f %f %f %f\n", m[0], m[4], m[8], m[1], m[5], m[9]);
}

static void print_viewmatrix_line() {
    char rows[200];
    viewMatrix(rows, sizeof rows);
    print_format("viewmatrix %s\n", rows);
}

void viewmatrix_command(const char* word, int count, double rx, double ry, double rz, double ux, double uy,
                        double uz) {
    if (!std::strcmp(word, "euler") || !std::strcmp(word, "angles") || !std::strcmp(word, "test")) {
        double ax, ay, az;
        matrix_to_euler_angles(&ax, &ay, &az, &view_matrix);
        if (!std::strcmp(word, "test")) rotateEulerAngles(az, ay, ax);
        print_text("rotate norotate\n");
        print_format("rotate z %f\n", az);
        print_format("rotate y %f\n", ay);
        print_format("rotate x %f\n", ax);
        return;
    }
    if (count == 6) {
        Vec3 r = {rx, ry, rz}, u = {ux, uy, uz}, w;
        cross_product(&w, &r, &u);
        if (params.verbose >= 3)
            print_format("mag = (%f, %f, %f)\n", vector_length(&r), vector_length(&u), vector_length(&w));
        // A zero row, or two parallel ones, leaves no third row: every picture would flatten to a
        // line and the orientation could no longer be read back as angles.
        if (w.x == 0 && w.y == 0 && w.z == 0) {
            report_message("!numbers out of range: the view is left as it was");
            return;
        }
        Matrix4 m = view_matrix;
        const Vec3* rows[3] = {&r, &u, &w};
        // Adding 0.0 turns the cross product's signed zeros into plain ones for the printed rows.
        for (int i = 0; i < 3; i++) {
            m.m[i] = rows[i]->x + 0.0;
            m.m[4 + i] = rows[i]->y + 0.0;
            m.m[8 + i] = rows[i]->z + 0.0;
        }
        set_view_matrix(&m);
        return;
    }
    if (count == 1) {
        static const char* lines[] = {"param vscale", "param ccmode",  "param hst", "param cradius",
                                      "param sradius", "param cradius", "mode ?"};
        for (const char* line : lines) execute_command_line(line);
        if (params.trx == 0 && params.try_ == 0 && params.trz == 0) print_text("untran\n");
        else execute_command_line("param tr");
        print_viewmatrix_line();
        return;
    }
    if (count == 0) {
        const double* m = view_matrix.m;
        for (int i = 0; i < 3; i++) print_format("%% %f %f %f\n", m[i], m[4 + i], m[8 + i]);
        print_viewmatrix_line();
        return;
    }
    report_message("!wrong number of arguments");
}

// ---- Baking ----

// Each bead p becomes (r0 . p, r1 . p, r2 . p) with the rows of the rotation, so the knot shows in
// its new coordinates under the identity as it showed before under the rotation.
static void fix_orientation() {
    const double* m = view_matrix.m;
    // Only the first two rows are read; the third is their cross product, so the new frame is
    // right-handed.
    Vec3 r0 = {m[0], m[4], m[8]}, r1 = {m[1], m[5], m[9]}, r2, e0 = r0, e1 = r1, e2;
    cross_product(&r2, &r0, &r1);
    e2 = r2;
    if (is_zero_vector(&r0) || is_zero_vector(&r1) || is_zero_vector(&r2)) {
        report_message("!zero vector in the view rotation: the beads stay as they are");
        return;
    }
    // Unit rows keep the bead distances unchanged even if the view rows have drifted from length
    // 1.
    normalize_vector(&e0, &r0);
    normalize_vector(&e1, &r1);
    normalize_vector(&e2, &r2);
    // Must come before the loop, or undo would bring back beads that are already turned.
    save_undo_state();
    for (int b = 0; b < knot.bead_count; b++) {
        // A copy is needed because the same bead is overwritten. With the rows of "xz", the bead
        // (1, 2, 3) becomes (1, 3, -2).
        Vec3 p = knot.bead_positions[b];
        set_vector(&knot.bead_positions[b], dot_product(&e0, &p), dot_product(&e1, &p), dot_product(&e2, &p));
    }
    knot_changed();
    params.locdirty = 1;
    params.dirty = 1;
}

int turnsToDegrees(const char* word, double* degrees) { return fraction_of_turn_to_degrees(word, degrees); }

// ---- Commands ----

static bool is_number(unsigned char type) { return (type & (ARG_INT | ARG_REAL)) != 0; }

static int rotate_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc == 1 && !std::strcmp(argv[1], "euler")) {
        double ax, ay, az;
        matrix_to_euler_angles(&ax, &ay, &az, &view_matrix);
        print_format("%f %f %f\n", az, ay, ax);
        return 1;
    }
    if (argc == 3 && is_number(types[0]) && is_number(types[1]) && is_number(types[2])) {
        rotateEulerAngles(doubles[0], doubles[1], doubles[2]);
        return 1;
    }
    for (int i = 1; i <= argc; i++) {
        if (!std::strchr(argv[i], '/')) continue;
        double degrees;
        if (!turnsToDegrees(argv[i], &degrees)) return 1;
        doubles[i - 1] = degrees;
        ints[i - 1] = round_to_int(degrees);
        types[i - 1] = ARG_REAL;
    }
    if (!std::strcmp(argv[1], "incr")) {
        double p = doubles[4], q = doubles[5];
        if (q == 0) {
            report_message("!illegal value of 0");
            return 1;
        }
        // A denominator as small as 1e-320 makes the angles infinite: refused once, not per axis.
        const double ax = doubles[1] * p / q, ay = doubles[2] * p / q, az = doubles[3] * p / q;
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(az)) {
            report_message("!numbers out of range: the view is left as it was");
            return 1;
        }
        rotateEulerAngles(ax, ay, az);
        return 1;
    }
    if (!std::strcmp(argv[1], "inunits")) {
        rotate_knot_by_arguments(argv[1], argv[2], 0, "", argc, doubles[1]);
        return 1;
    }
    if (argc >= 1 && match_abbrev(argv[1], "dir")) {
        rotate_to_view_direction(doubles[1], doubles[2], doubles[3], argv[5][0], argc);
        return 1;
    }
    apply_view_rotation(argv[1], argc, doubles[1]);
    return 1;
}

static int untran_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    // The translation is cleared first, so the view is marked dirty by the identity step once both
    // are in place.
    params.trx = params.try_ = params.trz = 0;
    apply_view_rotation("identity", 1, 0);
    return 1;
}

static int viewmatrix_handler(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // The first word is passed both as text and as doubles[0], since it may be a keyword or the x
    // of R.
    viewmatrix_command(argv[1], argc, doubles[0], doubles[1], doubles[2], doubles[3], doubles[4], doubles[5]);
    return 1;
}

static int aug8_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    execute_command_line("date");
    return 1;
}

static void reset_view_rotation() { apply_view_rotation("identity", 1, 0); }

void register_view_rotation_commands() {
    // The reset goes through apply_view_rotation like the typed command, so both leave the same
    // state.
    join_reset_place(RESET_STEP_11, reset_view_rotation);
    register_command("rotate,rota,rot", rotate_command, kOpenInClosedWorld);
    register_command("untran,untransform", untran_command, kOpenInClosedWorld);
    register_command("viewmatrix", viewmatrix_handler, kOpenInClosedWorld);
    register_command("aug8", aug8_command);
}
