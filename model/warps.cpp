// Warps of the space around the knot (the warp command). Each maps every bead by a fixed rule;
// only the warping link, a copy of a two-component knot taken by "warp install", is kept between
// commands.
#include "model/warps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_measures.h"
#include "model/knot_arrays.h"

Vec3* warp_path_a = nullptr;
Vec3* warp_path_b = nullptr;
int warp_path_count = 0;
double warp_path_length = 0.0;
int warp_mode = 0;

static const char* const kWarpModeNames[] = {"conformal", "boundary", "bbconformal"};
constexpr double kTwoPi = 2.0 * M_PI;

static void raise_flags() {
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- Wrapping around the y axis ----

void wrap_knot_around_y_axis(const char*, int argc, double gap) {
    if (knot.bead_count < 1) return;
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    const double g = argc < 2 ? 1.0 : gap;
    const double width = (hi.x - lo.x) + g;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double alpha = kTwoPi * p.x / width, rho = width / kTwoPi + p.z;
        set_vector(&p, rho * std::sin(alpha), p.y, rho * std::cos(alpha));
    }
    params.dirty = 1;
}

// ---- The warping link ----

static void discard_warping_link() {
    std::free(warp_path_a);
    std::free(warp_path_b);
    warp_path_a = warp_path_b = nullptr;
    warp_path_count = 0;
    warp_path_length = 0.0;
}

static void mid_point(Vec3* out, int k) { midpoint(out, &warp_path_a[k], &warp_path_b[k]); }

bool install_warping_link() {
    if (knot.component_count != 2 || component_bead_count(0) != component_bead_count(1)) {
        report_message("!Can't use that thing as warping link.");
        return false;
    }
    discard_warping_link();
    const int n = component_bead_count(0);
    Vec3* a = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * n));
    if (!a) {
        report_message("!Can't get memory for A.");
        return false;
    }
    Vec3* b = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * n));
    if (!b) {
        std::free(a);
        report_message("!Can't get memory for B.");
        return false;
    }
    const int fa = knot.component_table[0].first_bead, fb = knot.component_table[1].first_bead;
    for (int k = 0; k < n; k++) {
        a[k] = knot.bead_positions[fa + k];
        b[k] = knot.bead_positions[fb + k];
    }
    warp_path_a = a;
    warp_path_b = b;
    double length = 0;
    for (int k = 0; k < n; k++) {
        Vec3 m0, m1;
        mid_point(&m0, k);
        mid_point(&m1, (k + 1) % n);
        length += vector_distance(&m0, &m1);
    }
    warp_path_length = length;
    if (params.verbose >= 2) print_format("warp path length is %.2f, (bytes = %d)\n", length, 48 * n);
    warp_path_count = n;
    return true;
}

// ---- Carrying the knot along the warping link ----

// The frames place a bead at fraction f between path points i and j, at the annulus coordinate a
// across the ribbon and at height z. e is the mid-line step m(j) - m(i).
struct AlongFrame {
    int mode;
    double scale;  // S: the mid-line's length over the knot's mid circle
};

static Vec3 frame_point(const AlongFrame& frame, int i, int j, double a, double f, double z) {
    const Vec3& A = warp_path_a[i];
    const Vec3& B = warp_path_b[i];
    Vec3 mi, mj, e, out;
    mid_point(&mi, i);
    mid_point(&mj, j);
    subtract_vectors(&e, &mj, &mi);
    if (frame.mode == 1) {  // boundary: the annulus r_min..r_max spans the ribbon from A to B
        Vec3 d, e2, raw, n = {0, 0, 0};
        subtract_vectors(&d, &B, &A);
        subtract_vectors(&e2, &warp_path_a[j], &A);
        cross_product(&raw, &d, &e2);
        normalize_vector(&n, &raw);
        for (int k = 0; k < 3; k++) out[k] = A[k] + d[k] * a + e2[k] * f + n[k] * z;
        return out;
    }
    if (frame.mode == 2) {  // bbconformal: the frame keeps z along the z axis
        const Vec3 up = {0, 0, 1};
        Vec3 raw, w = {0, 0, 0};
        cross_product(&raw, &e, &up);
        normalize_vector(&w, &raw);
        for (int k = 0; k < 3; k++) out[k] = mi[k] + w[k] * (a * frame.scale) + e[k] * f + up[k] * (z * frame.scale);
        return out;
    }
    // conformal: across the ribbon from A to B, and normal to the ribbon
    Vec3 d, t = {0, 0, 0}, raw, n = {0, 0, 0};
    subtract_vectors(&d, &B, &A);
    normalize_vector(&t, &d);
    cross_product(&raw, &t, &e);
    normalize_vector(&n, &raw);
    for (int k = 0; k < 3; k++) out[k] = mi[k] + t[k] * (a * frame.scale) + e[k] * f + n[k] * (z * frame.scale);
    return out;
}

void warp_along() {
    if (warp_path_count == 0) {
        report_message("!nothing installed as warping link");
        return;
    }
    if (knot.bead_count < 1) return;
    save_undo_state();
    double r_max = 0, r_min = 0;
    radial_extent(&r_max, &r_min);
    const double mid = (r_min + r_max) / 2;
    if (params.verbose >= 2) print_format("using %s warping\n", kWarpModeNames[warp_mode]);
    double offset = mid, factor = 1.0;
    AlongFrame frame = {warp_mode, warp_path_length / (kTwoPi * mid)};
    if (warp_mode == 1) {
        offset = r_min;
        factor = r_max != r_min ? 1.0 / (r_max - r_min) : 1.0;
    }
    const int n = warp_path_count;
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3& p = knot.bead_positions[b];
        double rho = std::sqrt(p.x * p.x + p.y * p.y), theta = std::atan2(p.y, p.x);
        if (theta < 0) theta += kTwoPi;
        const double a = factor * (rho - offset);
        const double s = theta * (n - 0.00001) / kTwoPi;
        int i = static_cast<int>(s);
        if (i >= n) i = n - 1;
        p = frame_point(frame, i, (i + 1) % n, a, s - i, p.z);
    }
    raise_flags();
}

// ---- Annuli ----

static void rectangle_to_annulus(int nvalues, const double* v) {
    double x0, y0, x1, y1;
    if (nvalues <= 1) {
        if (knot.bead_count < 1) return;
        Vec3 hi, lo;
        bounding_box(&hi, &lo);
        const double g = v[1];
        x0 = lo.x, x1 = hi.x, y0 = lo.y - g / 2, y1 = hi.y + g / 2;
    } else if (nvalues <= 3) {
        report_message("!bad use of this command");
        return;
    } else {
        x0 = v[1], y0 = v[2], x1 = v[3], y1 = v[4];
    }
    if (x0 == x1 || y0 == y1) {
        report_message("!bad values for rectangle");
        return;
    }
    save_undo_state();
    const double wx = x1 - x0, hy = y1 - y0;
    const double width = nvalues < 6 ? wx : v[6];
    const double r0 = nvalues <= 4 ? std::fmax(hy / M_PI, wx / 2) : v[5];
    const double xm = (x0 + x1) / 2;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double rho = r0 + (p.x - xm) * width / wx, alpha = kTwoPi * (p.y - y0) / hy;
        p.x = rho * std::cos(alpha);
        p.y = rho * std::sin(alpha);
    }
    params.dirty = 1;
    knot_changed();
}

// Radii below a1 shrink or grow by b1 / a1, the band a1..a2 maps linearly onto b1..b2, and beyond
// a2 everything moves out by b2 - a2.
static void annulus_to_annulus(int nvalues, double a1, double a2, double b1, double b2) {
    if (nvalues <= 2) {
        report_message("!Needs more arguments.");
        return;
    }
    if (a1 == 0 || a1 == a2) {
        report_message("!Bad values for arguments.");
        return;
    }
    save_undo_state();
    if (nvalues == 3) b2 = b1 + (a2 - a1);
    const double k = (b2 - b1) / (a2 - a1);
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double rho = std::sqrt(p.x * p.x + p.y * p.y), theta = std::atan2(p.y, p.x);
        const double r = rho < a1 ? (b1 / a1) * rho : (rho < a2 ? b1 + k * (rho - a1) : b2 + (rho - a2));
        p.x = r * std::cos(theta);
        p.y = r * std::sin(theta);
    }
    raise_flags();
    knot_changed();
}

static void scale_annulus(double factor) {
    if (knot.bead_count < 1) return;
    double r_max = 0, r_min = 0;
    radial_extent(&r_max, &r_min);
    const double a2 = 1.001 * r_max, a1 = r_min / 1.001, mid = (a1 + a2) / 2, h = factor * (a2 - a1) / 2;
    annulus_to_annulus(4, a1, a2, mid - h, mid + h);
}

// ---- The Lorenz strip ----

// rho = c0 y + c1, alpha = c2 x + c3; X = rho cos alpha + c4, Y = rho sin alpha + c5, and the strip
// lifts to Z = c6 + c7 min(5Y, 1) where Y > 0 (else 0): the bent strip's two lobes.
static void lorenz_warp(const double c[8]) {
    if (params.verbose >= 2)
        print_format("Warping along %f %f %f %f %f %f %f\n", c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double rho = c[0] * p.y + c[1], alpha = c[2] * p.x + c[3];
        const double Y = rho * std::sin(alpha) + c[5], X = rho * std::cos(alpha) + c[4];
        const double Z = Y > 0 ? c[6] + c[7] * std::fmin(5 * Y, 1.0) : 0.0;
        set_vector(&p, X, Y, Z);
    }
    params.dirty = 1;
}

static void lorenz_shape(bool x_form) {
    const double R = params.R_torus, d = params.d_torus, close = params.close;
    if (x_form) {
        const double c[8] = {R - d, d, -kTwoPi, 0, (d - R) / 2 - d, 0, 0, 2 * close};
        lorenz_warp(c);
    } else {
        const double c[8] = {d - R, R, kTwoPi, M_PI, d + (R - d) / 2, 0, 0, -2 * close};
        lorenz_warp(c);
    }
}

static int warp_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // Factors and radii such as 1e308 turn the beads into NaN: such a warp leaves the knot as it was.
    FiniteResultGuard guard;
    const char* w = argument_word(argv, 1, argc);
    if (!std::strcmp(w, "x") || !std::strcmp(w, "y") || !std::strcmp(w, "z")) wrap_knot_around_y_axis(w, argc, doubles[1]);
    else if (match_abbrev(w, "install")) install_warping_link();
    else if (match_abbrev(w, "along") || match_abbrev(w, "about")) warp_along();
    else if (match_abbrev(w, "rec2ann")) rectangle_to_annulus(argc - 1, doubles);
    else if (match_abbrev(w, "ann2ann")) annulus_to_annulus(argc - 1, doubles[1], doubles[2], doubles[3], doubles[4]);
    else if (match_abbrev(w, "sannulus")) scale_annulus(doubles[1]);
    else if (match_abbrev(w, "xlorenz")) lorenz_shape(true);
    else if (match_abbrev(w, "ylorenz")) lorenz_shape(false);
    else if (match_abbrev(w, "conformal")) warp_mode = 0;
    else if (match_abbrev(w, "bbconformal")) warp_mode = 2;
    else if (match_abbrev(w, "boundary")) warp_mode = 1;
    else report_formatted_string("!unknown warping option `%s'", w);
    guard.keep_if_finite();
    return 1;
}

void register_warp_commands() { register_command("warp", warp_command, kOpenInClosedWorld); }
