// Owns the camera flights, the blink list and the view stack, and turns the knot so that a chosen
// direction becomes the viewing axis. The stereo camera is set only through set_stereo_camera.
#include "ui/camera/flights.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "invariants/crossings.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/view_matrix.h"
#include "model/warps.h"
#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

// Implements four commands that share little but the knot and the view parameters. "fly" records a
// method, a period and a start time, from which fly_step computes eye, centre and up and hands
// them to the stereo camera, to GL or to set_look_at. "project" reduces its forms to an
// orthonormal triad and rewrites the bead positions in it, saving the undo state first and
// announcing the change last. "blink" keeps command lines and runs one per step from a timed
// command. "view" saves and restores view parameters on a stack or sets the rotation from two
// vectors.
static void project_to_triad(const double* values, const int* ints, int count);
static void projectBeads_minMaxXings(int tries, int zero, int sign);

int camera_flying = 0;
static int fly_method = 1;   // 1 warping link, 2 follow a component, 3 three paths
static int look_method = 1;  // 1 full camera placement, 2 look-at on the current matrix
static double fly_start_time = 0;
static double fly_period = 10.2;
// Checked against the current component count at each step, since the knot may change after the
// command that set it.
static int follow_component = 0;
static Vec3 follow_offset = {0, 0, 3};

namespace {
std::vector<Vec3> path_points;  // a copy of every bead of the three-component link
// Indices into path_points. They equal the knot's bead numbers at the time of the copy because the
// whole bead array is copied.
int path_first[3] = {0, 0, 0}, path_count[3] = {0, 0, 0};
// Last in, first out, with no limit on its depth.
std::deque<ViewState> view_stack;
}  // namespace

// ---- Flights ----

static int fly_install_paths() {
    if (knot.component_count != 3) {
        report_message("!must have 3 components in current link");
        return 0;
    }
    path_points.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    for (int c = 0; c < 3; c++) {
        path_first[c] = knot.component_table[c].first_bead;
        // last_bead is inclusive, hence the 1: beads 10 to 19 make 20 points.
        path_count[c] = knot.component_table[c].last_bead - knot.component_table[c].first_bead + 1;
    }
    fly_method = 3;
    return 1;
}

// x = t n, i = floor(x) mod n, j = i + 1 mod n, P_i + (x - i)(P_j - P_i); a t so close to 1 that
// t n rounds to n wraps to the first point.
Vec3 point_on_closed_path(const Vec3* points, int n, double t) {
    // With n = 4 and t = 0.9, x is 3.6, so the result lies 60% of the way from point 3 back to
    // point 0. n must be at least 1, as it divides below.
    double x = t * n;
    double fi = std::floor(x);
    int i = static_cast<int>(fi) % n;
    // The remainder of a negative number is negative in C++: t = -0.1 with n = 4 gives floor -1,
    // which becomes point 3, and the fraction 0.6 still runs forward.
    if (i < 0) i += n;
    int j = (i + 1) % n;
    double f = x - fi;
    const Vec3 &a = points[i], &b = points[j];
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

static Vec3 lerp3(const Vec3& a, const Vec3& b, double f) {
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}
static Vec3 sub3(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static Vec3 mid3(const Vec3& a, const Vec3& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// Places the camera for the present moment. The position follows from the clock and not from the
// number of calls, so a slow display skips ahead instead of slowing the flight. A method whose
// data has gone ends the flight by clearing camera_flying.
void fly_step() {
    make_view_window_current();
    params.vscale = 1.0;
    // Written as a negation so that a NaN period ends the flight too.
    if (!(fly_period > 0)) {
        camera_flying = 0;
        return;
    }
    // The fraction of the current round: 25.5 seconds after the start with a period of 10.2 leaves
    // 5.1, so t is 0.5.
    double t = floor_mod(elapsed_seconds() - fly_start_time, fly_period) / fly_period;
    Vec3 eye{0, 0, 0}, centre{0, 0, 0}, up{0, 0, 1}, direction{0, 0, -1};
    if (fly_method == 3) {
        // The paths are a copy; a flight whose copy is gone has nothing to follow.
        if (path_points.empty() || path_count[0] < 1 || path_count[1] < 1 || path_count[2] < 1) {
            camera_flying = 0;
            return;
        }
        // The three components give the eye, the point looked at and the tip of the up vector.
        // They share one t, so they finish a round together even when their bead counts differ.
        eye = point_on_closed_path(&path_points[path_first[0]], path_count[0], t);
        centre = point_on_closed_path(&path_points[path_first[1]], path_count[1], t);
        up = sub3(point_on_closed_path(&path_points[path_first[2]], path_count[2], t), centre);
        direction = sub3(centre, eye);
    } else if (fly_method == 2) {
        if (follow_component < 0 || follow_component >= knot.component_count) {
            camera_flying = 0;
            return;
        }
        Vec3 c, hi, lo;
        component_centre(&c, follow_component);
        component_bounding_box(&hi, &lo, follow_component);
        Vec3 d = sub3(hi, lo), uc = c;
        double dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        normalize_vector(&uc, &uc);
        // The eye lies beyond the component, on the ray from the origin through its centre, by 1.5
        // box diagonals plus the offset. A centre of (4, 0, 0) with a diagonal of 10 gives (19, 0,
        // 3). This method does not use t: the eye moves only when the component does.
        eye = {c.x + uc.x * 1.5 * dl + follow_offset.x, c.y + uc.y * 1.5 * dl + follow_offset.y,
               c.z + uc.z * 1.5 * dl + follow_offset.z};
        // The view is towards the origin, not the component's centre, so the component is seen
        // with the origin behind it.
        direction = {-eye.x, -eye.y, -eye.z};
        normalize_vector(&direction, &direction);
        up = {0, 0, 1};
        centre = {eye.x + direction.x, eye.y + direction.y, eye.z + direction.z};
    } else {
        int n = warp_path_count;
        if (n < 1 || !warp_path_a || !warp_path_b) {
            camera_flying = 0;
            return;
        }
        const Vec3 *A = warp_path_a, *B = warp_path_b;
        // The factor keeps x just under n as t nears 1, so the last segment is not left early.
        double x = t * n * 0.9999999;
        int i = static_cast<int>(std::floor(x)) % n, j = (i + 1) % n, k = (j + 1) % n;
        double f = x - std::floor(x);
        // The eye runs midway between the paired paths, up points from A to B, and the view
        // follows A. With n = 4 and t = 0.3, x is about 1.2: the eye is 20% of the way from the
        // middle of pair 1 to that of pair 2.
        eye = lerp3(mid3(A[i], B[i]), mid3(A[j], B[j]), f);
        up = lerp3(sub3(B[i], A[i]), sub3(B[j], A[j]), f);
        // Blends this segment's direction into the next one's, which is why a third index is
        // needed. At f near 1 it has reached the value the next segment starts with, so the view
        // does not jerk at a point.
        direction = lerp3(sub3(A[j], A[i]), sub3(A[k], A[j]), f);
        centre = {eye.x + direction.x, eye.y + direction.y, eye.z + direction.z};
    }
    // Stereo takes precedence over look_method. The eye is scaled by the same factor as vscale so
    // that it keeps its place relative to the scaled knot, and the camera is given a direction
    // instead of a centre.
    if (stereo_or_anaglyph_on()) {
        params.vscale = params.aastereo;
        const double e[3] = {eye.x * params.aastereo, eye.y * params.aastereo, eye.z * params.aastereo};
        const double d[3] = {direction.x, direction.y, direction.z}, u[3] = {up.x, up.y, up.z};
        set_stereo_camera(e, d, u);
        params.dirty = 1;
        return;
    }
    if (look_method == 2) {
        if (!graphics_enabled) return;
        // gluLookAt multiplies the current matrix, so without the identity each step would pile
        // onto the last.
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
        params.dirty = 1;
    } else if (look_method == 1) {
        if (!graphics_enabled) return;
        Vec3 view = sub3(eye, centre);
        // The sideways axis comes from the cross product of view and up, which vanishes when they
        // are parallel. Only this step is skipped; camera_flying stays set.
        if (are_parallel_xyz(view.x, view.y, view.z, up.x, up.y, up.z)) {
            report_message("!up vector can't be parallel to viewing direction");
            return;
        }
        set_look_at(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
        params.dirty = 1;
    } else {
        report_formatted_int("unknown flying method `%d'", look_method);
    }
}

// Words that choose a method or setting return early; whatever is left is a request to start.
// second_int is the second word as an integer and first_value the first word as a number. "follow"
// is the one keyword that also starts the flight, or with a negative number stops it.
int fly_along_path(const char* word1, int second_int, int count, double first_value) {
    if (count == 2 && match_abbrev(word1, "lmethod")) {
        look_method = second_int;
        return 1;
    }
    if (count >= 1 && match_abbrev(word1, "paths")) return fly_install_paths();
    if (count >= 1 && match_abbrev(word1, "follow")) {
        if (count >= 2) {
            if (second_int < 0) {
                camera_flying = 0;
                return 1;
            }
            int last = knot.component_count - 1;
            // Too large a number is lowered to the last component: with three components, "fly
            // follow 7" follows #2.
            follow_component = knot.component_count <= 0 ? 0 : (second_int > last ? last : second_int);
        }
        print_format("Flying following component #%d\n", follow_component);
        fly_method = 2;
        camera_flying = 1;
        return 1;
    }
    if (count >= 1 && match_abbrev(word1, "warp")) {
        fly_method = 1;
        return 1;
    }
    // Stopped before the checks, so a refused start also ends a flight that was under way.
    camera_flying = 0;
    if (!graphics_enabled) return 1;
    if (fly_method == 1 && warp_path_count == 0) {
        report_message("!Nothing installed as warping link.");
        return 1;
    }
    double period = count >= 1 ? first_value : 10.2;
    // A period that is no positive number would make the time fraction NaN and the camera with it.
    if (!(period > 0) || !std::isfinite(period)) {
        report_message("!the flight period must be a positive number of seconds");
        return 1;
    }
    make_view_window_current();
    fly_period = period;
    fly_start_time = elapsed_seconds();
    camera_flying = 1;
    return 1;
}

static int fly_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    // NAN carries a non-numeric word into the period check, which refuses it. Keywords are
    // recognised before the period is looked at, so for them the NAN does no harm.
    double first = doubles[0];
    // A word that is not a number is no period.
    if (argc >= 1 && !(types[0] & (ARG_INT | ARG_REAL))) first = NAN;
    fly_along_path(argument_word(argv, 1, argc), ints[1], argc, first);
    return 1;
}

// ---- Projections ----

static const char* kProjectUsage = "!usage: project X Y Z   project x   project y   project r";

// Every bead of components first..last becomes (p.a, p.b, p.d): d is the new viewing (z) axis.
static void project_beads(Vec3 d, int first, int last, bool twist) {
    Vec3 a, b;
    perpendicular_pair(&a, &b, &d);
    if (twist) {
        // Turns a by a random angle about d, so a random projection also has a random orientation
        // in the screen plane. Taking b as d x a keeps the triad right-handed; a left-handed one
        // would turn the knot into its mirror image.
        double phi = 2 * M_PI * rand_uniform();
        Vec3 na = {a.x * std::cos(phi) + b.x * std::sin(phi), a.y * std::cos(phi) + b.y * std::sin(phi),
                   a.z * std::cos(phi) + b.z * std::sin(phi)};
        a = na;
        cross_product(&b, &d, &a);
        const double eps = 1e-6;
        if (std::fabs(dot_product(&a, &b)) > eps || std::fabs(dot_product(&a, &d)) > eps ||
            std::fabs(dot_product(&b, &d)) > eps || std::fabs(vector_length(&a) - 1) > eps ||
            std::fabs(vector_length(&b) - 1) > eps) {
            report_message("!not an orthonormal triad!");
            return;
        }
    }
    // Saved only after the triad has passed, so a refusal leaves no undo step behind.
    save_undo_state();
    if (params.verbose) {
        print_format("projecting components #%d to #%d in direction (%f, %f, %f)\n", first, last, d.x, d.y, d.z);
        print_format("axes: (%.3f, %.3f, %.3f), (%.3f, %.3f, %.3f), (%.3f, %.3f, %.3f)\n", a.x, a.y, a.z, b.x, b.y,
                     b.z, d.x, d.y, d.z);
    }
    // Relies on the beads of neighbouring components being stored one after another, so that one
    // run covers the range.
    int from = knot.component_table[first].first_bead, to = knot.component_table[last].last_bead;
    for (int i = from; i <= to; i++) {
        // Copied because the result overwrites the position it is computed from.
        Vec3 p = knot.bead_positions[i];
        to_basis_coordinates(&knot.bead_positions[i], &p, &a, &b, &d);
    }
    knot_changed();
    params.dirty = 1;
}

// The component range after the direction words: none all, one a component (or `last'), two the
// components between them.
static bool read_component_range(char argv[][kWordSize], int* ints, unsigned char* types, int from, int argc,
                                 int* first, int* last) {
    // Counts the words from index from to the end: "project x 1 3" has from 2 and argc 3, giving
    // two. With none, a knot without components is refused because top is -1.
    int n = argc - from + 1, top = knot.component_count - 1;
    if (n <= 0) {
        *first = 0;
        *last = top;
        return top >= 0;
    }
    if (n > 2) return false;
    int v[2];
    for (int k = 0; k < n; k++) {
        int w = from + k;
        // "last" is accepted only as a single word, not as one end of a range. types and ints
        // count from 0 and argv from 1, hence w - 1. Two numbers may come in either order: 3 1
        // means 1 to 3.
        if (n == 1 && argv[w][0] && match_abbrev(argv[w], "last")) v[k] = top;
        else if (types[w - 1] & ARG_INT) v[k] = ints[w - 1];
        else return false;
    }
    *first = n == 1 ? v[0] : std::min(v[0], v[1]);
    *last = n == 1 ? v[0] : std::max(v[0], v[1]);
    return *first >= 0 && *last <= top;
}

static bool is_number(unsigned char type) { return type & (ARG_INT | ARG_REAL); }

// Looks along the line through two beads, so that both land on the same x and y and the first has
// the greater z. A bead number of -1 asks for a random one.
static void project_between_beads(int* ints, unsigned char* types, int argc) {
    if (argc != 3 || !(types[1] & ARG_INT) || !(types[2] & ARG_INT)) {
        report_message("!invalid or missing parameters");
        return;
    }
    int b1 = ints[1], b2 = ints[2], n = knot.bead_count;
    if (b1 < -1 || b1 >= n || b2 < -1 || b2 >= n) {
        report_message("!invalid or missing parameters");
        return;
    }
    // A random bead different from the other needs a second bead to exist, or the draw never ends.
    if ((b1 == -1 || b2 == -1) && n < 2) {
        report_message("!a random bead needs a knot of at least two beads");
        return;
    }
    if (b1 == -1) {
        // The loop draws again on the other bead's number, and on n, which is no valid index.
        // While b2 is still -1 it excludes nothing here; its own draw below then avoids b1.
        do b1 = rand_integer(0, n); while (b1 == b2 || b1 >= n);
        if (params.verbose) print_format("selecting bead #%d as first bead\n", b1);
    }
    if (b2 == -1) {
        do b2 = rand_integer(0, n); while (b2 == b1 || b2 >= n);
        if (params.verbose) print_format("selecting bead #%d as second bead\n", b2);
    }
    if (b1 == b2) {
        report_message("!must be different beads");
        return;
    }
    Vec3 d;
    subtract_vectors(&d, &knot.bead_positions[b1], &knot.bead_positions[b2]);
    // Different beads can share a position, and then there is no direction between them.
    if (vector_length(&d) == 0) {
        report_message("!must be different beads");
        return;
    }
    normalize_vector(&d, &d);
    if (knot.component_count > 0) project_beads(d, 0, knot.component_count - 1, false);
}

// The keyword forms are tested before the single letters, and the numeric form comes last. The
// switch looks only at the first letter, so "random" works like "r". "minxings" without a number
// of tries falls through to the usage message.
static int project_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* w = argument_word(argv, 1, argc);
    if (argc >= 1 && !std::strcmp(w, "triad")) {
        project_to_triad(doubles + 1, ints + 1, argc - 1);
        return 1;
    }
    if (argc >= 2 && match_abbrev(w, "minxings")) {
        projectBeads_minMaxXings(ints[1], 0, 1);
        return 1;
    }
    if (argc >= 2 && match_abbrev(w, "maxxings")) {
        projectBeads_minMaxXings(ints[1], 0, -1);
        return 1;
    }
    if (argc >= 1 && !is_number(types[0])) {
        Vec3 d;
        bool twist = false;
        switch (w[0]) {
            case 'x': d = {1, 0, 0}; break;
            case 'y': d = {0, 1, 0}; break;
            case 'r': random_unit_vector(&d); twist = true; break;
            case 'b': project_between_beads(ints, types, argc); return 1;
            default: report_message(kProjectUsage); return 1;
        }
        int first, last;
        if (!read_component_range(argv, ints, types, 2, argc, &first, &last)) {
            report_message(kProjectUsage);
            return 1;
        }
        project_beads(d, first, last, twist);
        return 1;
    }
    if (argc < 3 || !is_number(types[0]) || !is_number(types[1]) || !is_number(types[2])) {
        report_message(kProjectUsage);
        return 1;
    }
    Vec3 d = {doubles[0], doubles[1], doubles[2]};
    // Divided by its largest entry first: the length of (1e308, 1e308, 1e308) overflows, and of
    // (1e-320, 0, 0) underflows, and either normalised would put every bead on the origin.
    const double largest = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    const bool usable = largest > 0 && std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
    // (3, 4, 0) becomes (0.75, 1, 0) here and (0.6, 0.8, 0) after normalize_vector.
    if (usable) d = {d.x / largest, d.y / largest, d.z / largest};
    int first, last;
    if (!usable || !read_component_range(argv, ints, types, 4, argc, &first, &last)) {
        report_message(kProjectUsage);
        return 1;
    }
    normalize_vector(&d, &d);
    project_beads(d, first, last, false);
    return 1;
}

// Each row holds u and then v. Row 0 leaves the knot as it is. Row 1 has u = (1, 0, 0) and v = (0,
// 0, -1), so w is (0, 1, 0) and a bead at (1, 2, 3) moves to (1, 3, -2), a quarter turn about x.
static const double kTriads[6][6] = {{1, 0, 0, 0, 1, 0},  {1, 0, 0, 0, 0, -1}, {1, 0, 0, 0, -1, 0},
                                     {1, 0, 0, 0, 0, 1},  {0, 1, 0, 0, 0, 1},  {0, -1, 0, 0, 0, 1}};

// w = unit(u x v), v = unit(w x u); every bead becomes p.x u + p.y v + p.z w.
static void project_to_triad(const double* values, const int* ints, int count) {
    const double* uv;
    if (count == 1) {
        if (ints[0] < 0 || ints[0] > 5) {
            print_text("*** bad usage\n");
            return;
        }
        uv = kTriads[ints[0]];
    } else if (count == 6) {
        uv = values;
    } else {
        print_text("*** bad usage\n");
        return;
    }
    Vec3 u = {uv[0], uv[1], uv[2]}, v = {uv[3], uv[4], uv[5]}, w;
    if (vector_length(&u) == 0 || vector_length(&v) == 0) {
        report_message("!one of the vectors is a zero vector");
        return;
    }
    normalize_vector(&u, &u);
    normalize_vector(&v, &v);
    cross_product(&w, &u, &v);
    // u and v have unit length by now, so the length of w is the sine of the angle between them.
    // Opposite vectors are refused as well.
    if (vector_length(&w) < 1e-5) {
        report_message("!vectors u and v are parallel");
        return;
    }
    normalize_vector(&w, &w);
    // Replaces v by its part at right angles to u, while u keeps its direction: u = (1, 0, 0) with
    // v = (1, 1, 0) gives v = (0, 1, 0).
    cross_product(&v, &w, &u);
    normalize_vector(&v, &v);
    save_undo_state();
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3 p = knot.bead_positions[i];
        from_basis_coordinates(&knot.bead_positions[i], &p, &u, &v, &w);
    }
    knot_changed();
    params.dirty = 1;
}

// The direction with the fewest (sign 1) or most (sign -1) crossings among random ones.
static void projectBeads_minMaxXings(int tries, int, int sign) {
    if (tries < 10) tries = 10;
    if (params.verbose) {
        print_format("projecting in %d random directions\n", tries);
        execute_command_line("echo -f");
    }
    int best = 1000000;
    Vec3 kept = {0, 0, 1};
    for (int k = 0; k < tries; k++) {
        // Each try counts every crossing: up to 2^31 of them are asked for, so a stop ends the
        // search and the knot stays as it was.
        if (!long_loop_may_go_on("project")) return;
        Vec3 d;
        random_unit_vector(&d);
        const int count = crossings_in_direction(d);
        if (count < 0) return;  // stopped, after its message: the knot stays as it was
        // The sign turns the search for the most into one for the least: counts 5, 9 and 7 become
        // -5, -9 and -7, and -9 wins. On a tie the earlier direction is kept.
        int c = sign * count;
        if (c < best) {
            kept = d;
            best = c;
        }
    }
    if (params.verbose) {
        int n = std::abs(best);
        print_format("%s%d xing%s\n", sign == 1 ? "found min of " : "found max of ", n, n == 1 ? "" : "s");
    }
    // Going through the command gives the undo step and the normalising there, which also corrects
    // the length after %f has rounded the direction to six decimals.
    execute_formatted_command("project %f %f %f", kept.x, kept.y, kept.z);
}

// ---- Blinking ----

static int blink_capacity = 10;
static int blink_count = 0;
// Index of the line that the next step runs.
static int blink_current = 0;
static std::vector<std::string> blink_list;  // sized to the capacity on first use
static bool blink_list_made = false;
// 0 for no stop, otherwise the position, counted from 1, of the line after which blinking ends.
static int blink_stop_after = 0;
static int blink_direction = 0;  // 0 up, 1 down, 2 up and down
static int blink_going_down = 0;
static double blink_interval = 0.5;
static int blinking = 0;

static void make_blink_list() {
    if (blink_list_made) return;
    blink_list.assign(blink_capacity, std::string());
    blink_count = 0;
    blink_list_made = true;
}

// A single file name is loaded; anything with a blank or ";" is a command line as it stands.
static bool blink(const char* entry) {
    // Ensures the slots exist before one is written; blink_count must stay within blink_capacity,
    // the size of the list.
    make_blink_list();
    if (blink_count >= blink_capacity) {
        report_message("!you're blinking quite enough things already, ignoring you...");
        print_text("     (consider using `blink number MAX', replacing MAX with the number of things you want to blink)\n");
        return false;
    }
    std::string line = std::strchr(entry, ' ') || std::strchr(entry, ';') ? std::string(entry)
                                                                           : std::string("load ") + entry;
    blink_list[blink_count++] = line;
    return true;
}

static void stop_blinking() {
    if (!blinking) return;
    blinking = 0;
    execute_command_silently("tfunc reset");
}

static void blink(bool on) {
    if (!on) {
        stop_blinking();
        return;
    }
    // A running timer is stopped first, so a restart replaces it instead of adding a second one.
    stop_blinking();
    if (blink_count < 2) {
        report_message("!not enough blinkers to blink!");
        return;
    }
    blinking = 1;
    // Each start clears the stop, so "blink stop N" has to come after the list has been started.
    blink_stop_after = 0;
    execute_formatted_command("tfunc %f blink 0 rep %f", blink_interval, blink_interval);
}

// Stops blinking and empties the list; the interval and direction go back to their start.
static void blink() {
    // Until the list has been made there is nothing to clear, so a reset in a session that never
    // blinked runs no command.
    if (!blink_list_made) return;
    stop_blinking();
    execute_command_silently("tfunc reset");
    blink_direction = 0;
    blink_going_down = 0;
    blink_current = blink_stop_after = 0;
    blink_count = 0;
    blink_interval = 0.5;
}

static void blink_step() {
    if (blink_count < 2) return;
    std::string line = blink_list[blink_current] + ";disp t";
    execute_command_silently(line.c_str());
    // Tested before moving on: a stop of 3 takes effect once index 2 has been run. It empties the
    // list as well as ending the timer.
    if (blink_stop_after != 0 && blink_stop_after == blink_current + 1) {
        blink();
        return;
    }
    int step;
    if (blink_direction == 0) step = 1;
    else if (blink_direction == 1) step = -1;
    else if (blink_current == 0 && blink_going_down) {
        step = 1;
        blink_going_down = 0;
    } else if (blink_current == blink_count - 1 && !blink_going_down) {
        step = -1;
        blink_going_down = 1;
    } else {
        step = blink_going_down ? -1 : 1;
    }
    // Adding blink_count keeps the sum from going negative: stepping down from 0 with four lines
    // gives (4 + 0 - 1) % 4 = 3.
    blink_current = (blink_count + blink_current + step) % blink_count;
}

static void print_blink_list() {
    print_text("blinking: ");
    if (blink_count == 0) print_text("NOTHING ");
    for (int i = 0; i < blink_count; i++) print_formatted_string("`%s' ", blink_list[i].c_str());
    print_format("at interval %.2f seconds\n", blink_interval);
}

// Replaces the list with the given words; those beyond the capacity are refused with the add message.
static void blink_words(char argv[][kWordSize], int from, int to) {
    blink_count = 0;
    for (int k = from; k <= to; k++)
        if (!blink(argv[k])) break;
    blink_current = 0;
    blink(true);
}

// The number of words decides the form: none takes one step, one is a keyword or an interval, two
// may be a keyword with its value, and anything else is a list to blink. In the two-word form
// stop, number and add are therefore taken as keywords before they could be entries.
static int blink_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (!graphics_enabled) return 1;
    make_blink_list();
    const char* w = argument_word(argv, 1, argc);
    if (argc == 0) {
        blink_step();
        return 1;
    }
    if (argc == 1) {
        if (!std::strcmp(w, "?")) print_blink_list();
        else if (match_abbrev(w, "init")) blink();
        else if (match_abbrev(w, "on")) blink(true);
        else if (match_abbrev(w, "off")) blink(false);
        else if (match_abbrev(w, "toggle")) blink(!blinking);
        else if (match_abbrev(w, "up")) blink_direction = 0, blink_going_down = 0;
        else if (match_abbrev(w, "down")) blink_direction = 1, blink_going_down = 1;
        else if (match_abbrev(w, "updown")) blink_direction = 2, blink_going_down = 0;
        else if (match_abbrev(w, "number")) print_format("maximum number of blinkers is %d\n", blink_capacity);
        else if (is_number(types[0])) {
            if (doubles[0] <= 0) {
                report_formatted_double("!hilarious but invalid value of %f requested for blinking interval", doubles[0]);
                return 1;
            }
            blink_interval = doubles[0];
            // The timer was set up with the old interval, so it has to be restarted to take the
            // new one.
            if (blinking) blink(true);
        } else report_message("!improper usage of this command");
        return 1;
    }
    if (argc == 2 && match_abbrev(w, "stop")) {
        blink_stop_after = ints[1];
        return 1;
    }
    if (argc == 2 && match_abbrev(w, "number")) {
        int n = ints[1];
        if (n < 10 || n > 16008) {
            report_formatted_int("!absurd value of %d requested for the number of blinkers", n);
        } else {
            stop_blinking();
            blink_capacity = n;
            // Resizing discards the stored lines, which is why blinking is stopped first and the
            // count and position return to 0.
            blink_list.assign(n, std::string());
            blink_count = 0;
            blink_current = 0;
        }
        print_format("maximum number of blinkers is %d\n", blink_capacity);
        return 1;
    }
    // Stored lines are run later by a timed command: not from a file run securely.
    if (secure_mode) {
        report_message("!blink lists are not allowed in secure mode");
        return 1;
    }
    if (argc == 2 && match_abbrev(w, "add")) {
        blink(argv[2]);
        return 1;
    }
    if (argc == 2) {
        // A quoted interval would leave only one entry to blink.
        if (argv[2][0] == '\'') {
            report_message("!improper usage of this command");
            return 1;
        }
        blink_words(argv, 1, 2);
        return 1;
    }
    int last = argc;
    // A last word starting with a quote is the interval: "blink a b '0.25" blinks a and b every
    // 0.25 seconds.
    if (argv[argc][0] == '\'') {
        char* end = nullptr;
        double t = std::strtod(argv[argc] + 1, &end);
        // Refuses a quote with no number after it, trailing characters, and zero, negative or NaN
        // values.
        if (end == argv[argc] + 1 || *end || !(t > 0)) {
            report_formatted_double("!hilarious but invalid value of %f requested for blinking interval", t);
            return 1;
        }
        // Set before blink_words, which starts the timer with it.
        blink_interval = t;
        last = argc - 1;
    }
    blink_words(argv, 1, last);
    return 1;
}

// Hands its value on unchanged; only the clearing of the list matters here.
static uint64_t blink_reset_hook(uint64_t value) {
    blink();
    return value;
}

// ---- View stack ----

static void pushView() {
    ViewState s;
    s.vscale = params.vscale;
    s.sradius = params.sradius;
    s.cradius = params.cradius;
    s.bradius = params.bradius;
    s.trx = params.trx;
    s.try_ = params.try_;
    s.trz = params.trz;
    s.knot_drawing_mode = static_cast<uint32_t>(knot_drawing_mode);
    std::memcpy(s.view_matrix, view_matrix.m, sizeof s.view_matrix);
    view_stack.push_back(s);
}

static bool popView() {
    if (view_stack.empty()) {
        report_message("!no view to pop");
        return false;
    }
    // s refers to the entry inside the stack, so pop_back must wait until the last field has been
    // read.
    const ViewState& s = view_stack.back();
    params.vscale = s.vscale;
    params.sradius = s.sradius;
    params.cradius = s.cradius;
    params.bradius = s.bradius;
    params.trx = s.trx;
    params.try_ = s.try_;
    params.trz = s.trz;
    knot_drawing_mode = static_cast<int>(s.knot_drawing_mode);
    Matrix4 m;
    std::memcpy(m.m, s.view_matrix, sizeof m.m);
    set_view_matrix(&m);
    view_stack.pop_back();
    params.dirty = 1;
    return true;
}

static void pushPopView(const char* word) {
    // "push" and "pop" first differ in their second letter.
    if (word[0] && word[1] == 'u') pushView();
    else popView();
}

static int view_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    const char* w = argument_word(argv, 1, argc);
    if (argc == 1 && (!std::strcmp(w, "push") || !std::strcmp(w, "pop"))) {
        pushPopView(w);
    } else if (argc == 7 && !std::strcmp(w, "matrix")) {
        Vec3 u = {doubles[1], doubles[2], doubles[3]}, v = {doubles[4], doubles[5], doubles[6]}, c;
        cross_product(&c, &u, &v);
        if (params.verbose >= 3)
            print_format("mag = (%f, %f, %f)\n", vector_length(&u), vector_length(&v), vector_length(&c));
        // Starting from the current matrix keeps the elements outside the upper 3 x 3 block.
        Matrix4 m = view_matrix;
        const Vec3* rows[3] = {&u, &v, &c};
        for (int i = 0; i < 3; i++) {
            // Storage is by columns, so i, 4 + i and 8 + i form row i: the rows are u, v and u x
            // v. The vectors are used as given, so they must be perpendicular and of unit length
            // for a pure rotation; 1 0 0 0 1 0 gives the identity. Adding 0.0 turns a negative
            // zero into a plain one.
            m.m[i] = rows[i]->x + 0.0;
            m.m[4 + i] = rows[i]->y + 0.0;
            m.m[8 + i] = rows[i]->z + 0.0;
        }
        set_view_matrix(&m);
        params.dirty = 1;
        mark_camera_matrices_stale();
    }
    return 1;
}

void register_flight_commands() {
    register_command("fly", fly_command);
    register_command("project,proj", project_command);
    register_command("blink", blink_command);
    register_question_form("blink");
    register_command("view", view_command);
    register_reset_hook(blink_reset_hook, "blink list");
}
