// Owns the 4-D view: the rotation planes and angles, the view matrix, the projection pair and its
// mode, the angle syntax shared by `spin` and `suspend`, the spin animation and the panel's actions.
// Nothing here allocates.
#include "fourd/view_4d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/spin_surface.h"
#include "model/knot_arrays.h"

// Turns three plane angles into one 4 x 4 matrix, applies it to points and reduces the result to
// three coordinates through a swappable pair of functions. Commands and panel actions write the
// angles in spin_theta, then ask for the spun or suspended surface to be built again.
// build_view_matrix_4d must run after a change of angle or plane, since the projections read only
// the finished view_matrix_4d. The mode lives both as a number and as the two function pointers,
// and set_4d_projection_mode brings them into step. Angles are kept in radians, with a copy in
// degrees that the sliders read and write.
RotationPlane rotation_plane_table[3] = {{8, 1}, {4, 2}, {2, 1}};
double spin_theta[3] = {0, 0, 0};
double spin_theta_degrees[3] = {0, 0, 0};
double spin_increments[3] = {0, 0, 0};
static double spin_rate_factor = 1.0;
// Clock reading at the last `tincr` step; the next step turns by the time passed since then.
static double last_timed_step = -102.2;
int spin_movie_on = 0;
int spin_update_suspended = 2;
Matrix4 view_matrix_4d = kIdentityMatrix4;
int projection_mode_4d = 1;
Vec3 axis_ends_4d[4] = {};

// The mode the function pointers stand for, kept apart from projection_mode_4d because controls
// may write that number directly.
static int last_applied_mode = 1;
// Stays 0 until the perspective branch is first taken, which then prints nothing; later mode
// changes print the whole sentence.
static int announce_projection = 0;
static const double kDegreesPerRadian = 57.29577951308232;

// Inverse of axis_mask, by counting shifts down to 1: mask 8 takes three shifts and gives axis 0
// (x), mask 1 takes none and gives axis 3 (w).
static int mask_axis(int mask) {
    int log2 = 0;
    while (mask > 1) {
        mask >>= 1;
        log2++;
    }
    return 3 - log2;
}

// Row a, column b holds +sin: the point turns from axis a towards axis b.
Matrix4 plane_rotation_matrix(double theta, int mask_a, int mask_b) {
    int a = mask_axis(mask_a), b = mask_axis(mask_b);
    if (params.Debug) print_format("aa = %d, a = %d, bb = %d, b = %d\n", 1, a, 1, b);
    Matrix4 r = kIdentityMatrix4;
    double c = std::cos(theta), s = std::sin(theta);
    // Starting from the identity leaves the other two axes fixed. For masks 8 and 1, a = 0 and b =
    // 3, so the cosines go to elements 0 and 15, +sin to 12 and -sin to 3.
    r.m[a + 4 * a] = c;
    r.m[b + 4 * b] = c;
    r.m[a + 4 * b] = s;
    r.m[b + 4 * a] = -s;
    return r;
}

// out = p q for column-major 4 x 4 matrices.
static Matrix4 multiply_4x4(const Matrix4& p, const Matrix4& q) {
    // A separate result, so an operand is never overwritten while it is still being read.
    Matrix4 out;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++) sum += p.m[r + 4 * k] * q.m[k + 4 * c];
            out.m[r + 4 * c] = sum;
        }
    return out;
}

// V = R2 R1 R0: a point turns in plane 0 first, then plane 1, then plane 2. Formed by plain
// arithmetic with or without graphics, so both give the same surface.
void build_view_matrix_4d() {
    Matrix4 r[3];
    for (int k = 0; k < 3; k++)
        r[k] = plane_rotation_matrix(spin_theta[k], rotation_plane_table[k].a_mask, rotation_plane_table[k].b_mask);
    view_matrix_4d = multiply_4x4(r[2], multiply_4x4(r[1], r[0]));
}

// (a, b, c, d) = V (x, y, z, w).
struct Rotated4 {
    double a, b, c, d;
};
static inline Rotated4 rotate_4d(double x, double y, double z, double w) {
    const double* V = view_matrix_4d.m;
    return {V[0] * x + V[4] * y + V[8] * z + V[12] * w, V[1] * x + V[5] * y + V[9] * z + V[13] * w,
            V[2] * x + V[6] * y + V[10] * z + V[14] * w, V[3] * x + V[7] * y + V[11] * z + V[15] * w};
}

static void project_orthographic(double out[3], double x, double y, double z, double w) {
    Rotated4 r = rotate_4d(x, y, z, w);
    out[0] = r.a, out[1] = r.b, out[2] = r.c;
}
static void project_orthographic_w(double out[3], double* depth, double x, double y, double z, double w) {
    Rotated4 r = rotate_4d(x, y, z, w);
    out[0] = r.a, out[1] = r.b, out[2] = r.c;
    *depth = r.d;
}
// Perspective from the eye at w = 4deye: (a, b, c) e / (e - d).
static void project_perspective(double out[3], double x, double y, double z, double w) {
    Rotated4 r = rotate_4d(x, y, z, w);
    // The scale is 1 at d = 0 and grows towards the eye: with e = 10, a point at d = 5 is doubled.
    // It has no finite value at d = e.
    double e = params.p4deye, k = e / (e - r.d);
    out[0] = r.a * k, out[1] = r.b * k, out[2] = r.c * k;
}
static void project_perspective_w(double out[3], double* depth, double x, double y, double z, double w) {
    Rotated4 r = rotate_4d(x, y, z, w);
    double e = params.p4deye, k = e / (e - r.d);
    out[0] = r.a * k, out[1] = r.b * k, out[2] = r.c * k;
    *depth = r.d;
}
// The Hopf map applied to the rotated point as it stands (not scaled onto the unit sphere):
// (2(ab + cd), 2(ad - bc), a^2 + c^2 - b^2 - d^2).
static void project_hopf_w(double out[3], double* depth, double x, double y, double z, double w) {
    Rotated4 r = rotate_4d(x, y, z, w);
    // The image's length is the square of the point's distance from the origin: (2, 0, 0, 0) after
    // rotation maps to (0, 0, 4).
    out[0] = 2 * (r.a * r.b + r.c * r.d);
    out[1] = 2 * (r.a * r.d - r.b * r.c);
    out[2] = r.a * r.a + r.c * r.c - r.b * r.b - r.d * r.d;
    *depth = r.d;
}
static void project_hopf(double out[3], double x, double y, double z, double w) {
    double depth;
    // Shares the formula with the depth version and drops the depth, so the two cannot drift
    // apart.
    project_hopf_w(out, &depth, x, y, z, w);
}
// As perspective, with the unscaled coordinate number 4dsl (clamped to 0..2) as the depth.
static void project_test_w(double out[3], double* depth, double x, double y, double z, double w) {
    Rotated4 r = rotate_4d(x, y, z, w);
    double e = params.p4deye, k = e / (e - r.d);
    out[0] = r.a * k, out[1] = r.b * k, out[2] = r.c * k;
    int sl = params.p4dsl < 0 ? 0 : (params.p4dsl > 2 ? 2 : params.p4dsl);
    *depth = sl == 0 ? r.a : (sl == 1 ? r.b : r.c);
}

Project4D project_4d_point = project_orthographic;
Project4DWithDepth project_4d_point_w = project_orthographic_w;

// Without use_keyword, number is ignored and the stored mode is applied as it stands. With it, a
// keyword that matches no name falls back to number.
void set_4d_projection_mode(int number, const char* keyword, int use_keyword) {
    if (use_keyword) {
        if (match_abbrev(keyword, "orthographic")) projection_mode_4d = 1;
        else if (match_abbrev(keyword, "perspective")) projection_mode_4d = 2;
        else if (match_abbrev(keyword, "hopf")) projection_mode_4d = 4;
        else if (match_abbrev(keyword, "test")) projection_mode_4d = 8;
        else projection_mode_4d = number;
    }
    if (announce_projection) print_std_string("Current 4D --> 3D projection mode is ");
    // Both pointers change together, so a point gets the same image with or without its depth.
    switch (projection_mode_4d) {
    case 1:
        project_4d_point = project_orthographic, project_4d_point_w = project_orthographic_w;
        print_text("orthographic.\n");
        break;
    case 4:
        project_4d_point = project_hopf, project_4d_point_w = project_hopf_w;
        print_text("the Hopf mapping.\n");
        break;
    case 8:
        // Only the depth differs from perspective in this mode, so the version without depth is
        // the ordinary one.
        project_4d_point = project_perspective, project_4d_point_w = project_test_w;
        print_text("the test mapping.\n");
        break;
    // Any other number also lands here, and projection_mode_4d keeps that number rather than
    // becoming 2.
    default:
        project_4d_point = project_perspective, project_4d_point_w = project_perspective_w;
        if (announce_projection) print_text("perspective.\n");
        else announce_projection = 1;
        break;
    }
    last_applied_mode = projection_mode_4d;
    params.dirty = 1;
}

// Compares before applying, so an unchanged mode neither prints its name nor marks the parameters
// dirty.
void apply_changed_projection_mode() {
    if (projection_mode_4d != last_applied_mode) set_4d_projection_mode(projection_mode_4d, "", 1);
}

// Uses the current matrix and projection, so both must be up to date first. With the identity
// matrix and the orthographic mode, the w end falls on the origin.
void update_axis_ends_4d() {
    double s = 1.1 * params.p4dw;
    double out[3];
    for (int k = 0; k < 4; k++) {
        double p[4] = {0, 0, 0, 0};
        p[k] = s;
        project_4d_point(out, p[0], p[1], p[2], p[3]);
        set_vector(&axis_ends_4d[k], out[0], out[1], out[2]);
    }
}

// Planes whose two axes are equal give a matrix that is not a rotation, so they are refused too.
int set_rotation_plane(int index, int a, int b, int count) {
    // Any count other than 3 changes nothing and just reports the planes. New planes reach the
    // view when build_view_matrix_4d next runs.
    if (count == 3) {
        if (index < 0 || index > 2 || a < 0 || a > 3 || b < 0 || b > 3 || a == b) {
            report_message("Improper values.");
            return 0;
        }
        rotation_plane_table[index].a_mask = axis_mask(a);
        rotation_plane_table[index].b_mask = axis_mask(b);
    }
    const RotationPlane* p = rotation_plane_table;
    // Masks are turned back into axis numbers, so the initial table prints as (0, 3), (1, 2), (2,
    // 3).
    std::snprintf(text_buffer, sizeof text_buffer, "4d rotation planes set to (%d, %d), (%d, %d), (%d, %d).\n",
                  mask_axis(p[0].a_mask), mask_axis(p[0].b_mask), mask_axis(p[1].a_mask), mask_axis(p[1].b_mask),
                  mask_axis(p[2].a_mask), mask_axis(p[2].b_mask));
    print_text(text_buffer);
    return 1;
}

static void refresh_degree_mirrors() {
    for (int k = 0; k < 3; k++) spin_theta_degrees[k] = spin_theta[k] * kDegreesPerRadian;
}

void spin_command(int suspend, const char* const words[4], const double values[4], int count) {
    // With neither a knot nor a loaded 4-D object there is nothing to turn, and the whole command
    // is dropped, angles and rate included.
    if (knot.component_count == 0 && !fourd_object_loaded) return;
    if (suspend && knot.component_count != 1 && !fourd_object_loaded)
        report_message("A suspended link may self intersect in 4d,\n       but proceeding anyway.");
    char first[3];
    // Missing words become '\0', which matches neither the backquote nor 'r', so the tests below
    // need no count of their own.
    for (int k = 0; k < 3; k++) first[k] = k < count && words[k] ? words[k][0] : '\0';
    const char* word1 = count >= 1 ? words[0] : "";
    const double to_radians = M_PI / 180.0;
    if (match_abbrev(word1, "tincr")) {
        // `tincr RATE` only stores the factor that scales later timed steps; no angle moves and no
        // surface is built.
        if (count == 2) {
            spin_rate_factor = values[1];
            return;
        }
        double t = elapsed_seconds(), dt = t - last_timed_step;
        // Scaling by elapsed time keeps the speed independent of the frame rate: 30 degrees per
        // second at rate 1 over half a second adds 15 degrees. Values start at index 1 because
        // word 0 is the keyword.
        for (int k = 0; k < 3; k++) spin_theta[k] += spin_rate_factor * values[k + 1] * to_radians * dt;
        last_timed_step = t;
    } else if (match_abbrev(word1, "incr")) {
        for (int k = 0; k < 3; k++) spin_theta[k] += values[k + 1] * to_radians;
    } else {
        for (int k = 0; k < 3; k++) {
            // Words not given leave their angles alone, as a backquote does.
            if (count > k && first[k] != '`') spin_theta[k] = values[k] * to_radians;
            // Runs after the assignment above, so the random angle replaces whatever value was
            // read for the word "r".
            if (first[k] == 'r') spin_theta[k] = random_between(0.0, 2 * M_PI);
        }
    }
    // Brings sums and negative entries back into one turn: 350 + 20 degrees becomes 10, and -30
    // becomes 330. The degree copies are taken afterwards, so the sliders show the wrapped angle.
    for (int k = 0; k < 3; k++) spin_theta[k] = floor_mod(spin_theta[k], 2 * M_PI);
    refresh_degree_mirrors();
    // Random angles are printed because the user has no other word of what was drawn.
    if (first[0] == 'r' || first[1] == 'r' || first[2] == 'r') {
        std::snprintf(text_buffer, sizeof text_buffer,
                      "4d rotation angles: theta0 = %.1f, theta1 = %.1f, theta2 = %.1f\n", spin_theta_degrees[0],
                      spin_theta_degrees[1], spin_theta_degrees[2]);
        print_text(text_buffer);
    }
    if (suspend) suspend_knot();
    else spin_knot();
    request_controls_refresh();
}

// A count of 0 with zero values changes no angle, so this just builds the spun surface at the
// present ones.
void spin_button_pressed() {
    const char* none[4] = {"", "", "", ""};
    const double zeros[4] = {0, 0, 0, 0};
    spin_command(0, none, zeros, 0);
}

// Reads spin_movie_on rather than flipping it, so the flag must already hold the new state.
void toggle_spin_animation() {
    if (!fourd_services.set_idle_function) return;
    if (!spin_movie_on) {
        fourd_services.set_idle_function("", 0);
        return;
    }
    if (spin_increments[0] == 0 && spin_increments[1] == 0 && spin_increments[2] == 0)
        print_text("\n\n *** Adjust the three `inc' sliders to non-zero values.\n\n");
    // Restarts the clock, so the first animated step does not jump.
    execute_command_line("spin tincr 0 0 0");
    // The increments are written into the command text here, so a later change to them takes
    // effect only when this runs again.
    std::snprintf(text_buffer, sizeof text_buffer, "spin tincr %f %f %f", spin_increments[0], spin_increments[1],
                  spin_increments[2]);
    fourd_services.set_idle_function(text_buffer, 1);
}

void refresh_spun_surface() {
    // "Noupdate" skips the redraw as well as the rebuild.
    if (spin_update_suspended == 1) return;
    // Repeats whichever construction spin_mode records; with any other mode the window is only
    // redrawn.
    if (spin_state.spin_mode == 2) spin_knot();
    else if (spin_state.spin_mode == 1) suspend_knot();
    if (fourd_services.redisplay_view_window) fourd_services.redisplay_view_window();
}

// The reverse of refresh_degree_mirrors: the sliders' degrees become the angles before the surface
// is rebuilt, so 90 gives pi / 2.
void apply_spin_increments() {
    for (int k = 0; k < 3; k++) spin_theta[k] = spin_theta_degrees[k] / kDegreesPerRadian;
    refresh_spun_surface();
}
