// Owns the trform transforms. They move beads in place and run no knot_changed (the bead count and
// links stay as they were); the positions from before are kept as the undo snapshot when a
// transform moved a bead (stellation, which rebuilds the knot, stores its own).
#include "construct/coordinate_transforms.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "construct/complex_maps.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/stellation.h"

static void raise_redraw_flags() {
    params.locdirty = 1;
    params.dirty = 1;
}

// r' = a + b r + c r^2 about the z-axis; theta and z kept.
static void radcyl(int count, double a, double b, double c) {
    if (count < 2) {
        report_message("!needs more arguments");
        return;
    }
    for (int i = 0; i < knot.bead_count; i++) {
        double r, theta, z;
        cartesian_to_cylindrical(&knot.bead_positions[i], &r, &theta, &z);
        cylindrical_to_cartesian(&knot.bead_positions[i], a + b * r + c * r * r, theta, z);
    }
    raise_redraw_flags();
}

// Toroidal coordinates: (sigma, phi, tau) = (x, y, z) goes to
//   a (sinh tau cos phi, sinh tau sin phi, sin sigma) / (cosh tau - cos sigma).
// The denominator vanishes at tau = 0, sigma = 2 pi k (the origin among them); such a knot is
// refused as a whole rather than given infinite beads.
static void toroidal(double a) {
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3& p = knot.bead_positions[i];
        if (std::fabs(std::cosh(p.z) - std::cos(p.x)) < 1e-12) {
            report_format("!toroidal coordinates are singular at bead %d", i);
            return;
        }
    }
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        const double sigma = p.x, phi = p.y, tau = p.z;
        const double D = std::cosh(tau) - std::cos(sigma);
        p = Vec3{a * std::sinh(tau) * std::cos(phi) / D, a * std::sinh(tau) * std::sin(phi) / D,
                 a * std::sin(sigma) / D};
    }
    raise_redraw_flags();
}

// The Legendrian lift of a front in the x-y plane: z = s dy/dx, the slope of the front at the bead
// taken from its two neighbours (A the one of larger x). Neighbours at the same x give a vertical
// tangent, whose slope is no number; those beads get slope 0 and are counted in a closing note.
// Word 2 scales the lift (s = 1 without it).
static void legendre(double s) {
    int vertical = 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        if (!rec.closed) {
            report_message("doesn't work for open components");
            break;
        }
        for (int b = rec.first_bead; b <= rec.last_bead; b++) {
            const Vec3& prev = knot.bead_positions[knot.prev_bead[b]];
            const Vec3& next = knot.bead_positions[knot.next_bead[b]];
            const Vec3& A = prev.x > next.x ? prev : next;
            const Vec3& B = prev.x > next.x ? next : prev;
            const double dx = A.x - B.x;
            // Rounding makes "the same x" differ in the last bits (cos 45 degrees computed twice);
            // such a quotient is noise of size 1e16, so it counts as vertical too.
            if (std::fabs(dx) <= 1e-12 * std::fmax(1.0, std::fmax(std::fabs(A.x), std::fabs(B.x)))) {
                knot.bead_positions[b].z = 0;
                vertical++;
            } else {
                knot.bead_positions[b].z = s * (A.y - B.y) / dx;
            }
        }
    }
    if (vertical) report_format("legendre: %d beads with both neighbours at the same x were given slope 0", vertical);
    params.dirty = 1;
}

static const double kIcoX = 0.5257311121191336, kIcoZ = 0.8506508083520399;
static const Vec3 kIcosahedronVertices[12] = {
    {-kIcoX, 0, kIcoZ}, {kIcoX, 0, kIcoZ},  {-kIcoX, 0, -kIcoZ}, {kIcoX, 0, -kIcoZ},
    {0, kIcoZ, kIcoX},  {0, kIcoZ, -kIcoX}, {0, -kIcoZ, kIcoX},  {0, -kIcoZ, -kIcoX},
    {kIcoZ, kIcoX, 0},  {-kIcoZ, kIcoX, 0}, {kIcoZ, -kIcoX, 0},  {-kIcoZ, -kIcoX, 0}};
static const int kIcosahedronFaces[20][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
    {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};

// c the face centre, n = c / |c| the outward normal, e1 towards the first vertex, e2 = e1 x n;
// a bead p becomes c + p.x e2 + p.y e1 + p.z n.
static void place_on_icosahedron_face(int face, int given, double radius) {
    if (face < 0 || face > 19) {
        report_formatted_int("!bad value `%d' for parameter", face);
        return;
    }
    if (given < 2) radius = 5.0;
    Vec3 P, Q, S, c, n, e1, e2, d;
    mult_vector(&P, &kIcosahedronVertices[kIcosahedronFaces[face][0]], radius);
    mult_vector(&Q, &kIcosahedronVertices[kIcosahedronFaces[face][1]], radius);
    mult_vector(&S, &kIcosahedronVertices[kIcosahedronFaces[face][2]], radius);
    c = Vec3{(P.x + Q.x + S.x) / 3, (P.y + Q.y + S.y) / 3, (P.z + Q.z + S.z) / 3};
    const double cl = vector_length(&c);
    n = Vec3{c.x / cl, c.y / cl, c.z / cl};
    subtract_vectors(&d, &P, &c);
    const double dl = vector_length(&d);
    e1 = Vec3{d.x / dl, d.y / dl, d.z / dl};
    cross_product(&e2, &e1, &n);
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3 p = knot.bead_positions[i];
        knot.bead_positions[i] = Vec3{c.x + p.x * e2.x + p.y * e1.x + p.z * n.x, c.y + p.x * e2.y + p.y * e1.y + p.z * n.y,
                                      c.z + p.x * e2.z + p.y * e1.z + p.z * n.z};
    }
    raise_redraw_flags();
}

static void thetastretch(double f) {
    for (int i = 0; i < knot.bead_count; i++) {
        double r, theta, z;
        cartesian_to_cylindrical(&knot.bead_positions[i], &r, &theta, &z);
        cylindrical_to_cartesian(&knot.bead_positions[i], r, f * theta, z);
    }
    raise_redraw_flags();
}

// (x, y) -> s F(x / s, y / s) with F the square-to-disc map; z unchanged.
static void conformal(double s) {
    if (s == 0) {
        report_message("!scale can't be 0");
        return;
    }
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        double x, y;
        conformal_square_to_disc(&x, &y, p.x / s, p.y / s);
        p.x = x * s;
        p.y = y * s;
    }
    raise_redraw_flags();
}

static void stellate() {
    if (knot.component_count < 1) return;
    Knot object;
    object.copyFromGlobalKnot();
    if (!stellate_knot(object)) return;
    save_undo_state();
    object.copyToGlobalKnot();
    raise_redraw_flags();
}

static void trform_transform(const char* word1, int int2, int count, double real2, double real3, double real4) {
    if (match_abbrev(word1, "radcyl")) {
        radcyl(count, real2, real3, real4);
    } else if (match_abbrev(word1, "toroidal")) {
        toroidal(count < 2 ? params.R_torus : real2);
    } else if (match_abbrev(word1, "legendre")) {
        legendre(count < 2 ? 1.0 : real2);
    } else if (match_abbrev(word1, "icosahedron")) {
        place_on_icosahedron_face(int2, count - 1, real3);
    } else if (match_abbrev(word1, "thetastretch")) {
        thetastretch(real2);
    } else if (match_abbrev(word1, "conformal")) {
        conformal(count < 2 ? 20.0 : real2);
    } else if (match_abbrev(word1, "stellate")) {
        stellate();
    } else {
        report_formatted_string("!unknown option `%s'", word1);
    }
}

void trform_command(const char* word1, int int2, const double*, const unsigned char*, int count, double real2,
                    double real3, double real4) {
    const int beads_before = knot.bead_count;
    std::shared_ptr<const PositionBlock> before = undo_armed ? copy_bead_positions(beads_before) : nullptr;
    trform_transform(word1, int2, count, real2, real3, real4);
    if (before && knot.bead_count == beads_before &&
        !std::equal(before->begin(), before->end(), knot.bead_positions,
                    [](const Vec3& a, const Vec3& b) { return equal_vectors(&a, &b); }))
        save_undo_state_with(std::move(before));
}
