// Builds circles: the unknot in any plane, and Hopf fibres, the circles that the stereographic
// projection makes of the fibres of the Hopf map S3 -> S2.
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/construction_buffer.h"
#include "construct/simple_constructors.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "model/knot_memory.h"
#include "model/knot_arrays.h"

void construct_unknot(int n, const Vec3& u, const Vec3& v, const Vec3& centre, double radius) {
    if (!begin_construction(n, 1)) return;
    if (params.verbose > 1) print_format("constructing unknot with %d beads and radius %f\n", n, radius);
    Vec3* beads = knot.bead_positions + knot.bead_count;
    for (int i = 0; i < n; i++) {
        double t = i * (2 * M_PI / n);
        double c = radius * std::cos(t), s = radius * std::sin(t);
        beads[i] = Vec3{centre.x + c * u.x + s * v.x, centre.y + c * u.y + s * v.y, centre.z + c * u.z + s * v.z};
    }
    append_component(n, 1);
}

// The plane normal to w: u perpendicular to w, v = w x u. A zero normal names no plane; the
// default plane (x and y axes) is kept rather than collapsing every bead onto the centre.
static void plane_normal_to(Vec3 w, Vec3* u, Vec3* v) {
    double length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    if (!(length > 0)) return;
    w = Vec3{w.x / length, w.y / length, w.z / length};
    perpendicular_pair(u, v, &w);
}

void unknot_worker(int N, const char* text3, int G, int K, const char* text6, int argc, const double* reals) {
    int n = argc >= 1 ? N : params.N_torus;
    double radius = argc >= 2 ? reals[0] : params.R_torus;
    Vec3 centre = {0, 0, 0};
    Vec3 u = {1, 0, 0}, v = {0, 1, 0};
    const bool random_plane = argc == 6 && match_abbrev(text6, "random");
    const Vec3 given_point = {reals[1], reals[2], reals[3]};
    if (argc == 5) {
        plane_normal_to(given_point, &u, &v);
    } else if (random_plane) {
        centre = given_point;
        Vec3 w;
        random_unit_vector(&w);
        plane_normal_to(w, &u, &v);
    } else if (argc >= 8) {
        centre = given_point;
        plane_normal_to(Vec3{reals[4], reals[5], reals[6]}, &u, &v);
    } else if (argc >= 6) {
        // Six words without "random", or seven: the centre is given, the plane is the default one.
        centre = given_point;
    }
    if ((random_plane || argc >= 8) && match_abbrev(text3, "grid")) {
        if (G == 0) {
            report_message("!can't have a grid size of 0");
            centre = Vec3{0, 0, 0};
        } else {
            long long g = G, k = K;  // 64 bits: INT_MIN % -1 must not trap
            centre = Vec3{static_cast<double>(k % g) - (g - 1) / 2.0, static_cast<double>(k / g) - (g - 1) / 2.0, 0};
        }
    }
    if (n < 0) {
        n = n == INT_MIN ? INT_MAX : -n;
        v = Vec3{-v.x, -v.y, -v.z};
    }
    if (n < 3) n = params.N_torus;
    construct_unknot(n, u, v, centre, radius);
}

// One fibre over the point of S2 with polar angle theta and azimuth phi (radians), N-torus beads:
//   h = 2 / (1 - sin s cos(theta/2)),
//   bead = h (sin(theta/2) cos(s + phi), sin(theta/2) sin(s + phi), cos(theta/2) cos s).
// Over the pole (theta = 0, or 360 degrees) the fibre is the z axis and passes through infinity where
// sin s cos(theta/2) = 1; that bead has no finite place and is put midway between its neighbours.
static void build_hopf_fibre(double theta, double phi) {
    const int n = params.N_torus;
    if (!begin_construction(n, 1)) return;
    Vec3* beads = knot.bead_positions + knot.bead_count;
    const double sh = std::sin(theta / 2), ch = std::cos(theta / 2);
    std::vector<int> at_infinity;
    for (int i = 0; i < n; i++) {
        double s = i * (2 * M_PI / n);
        double h = 2 / (1 - std::sin(s) * ch);
        beads[i] = Vec3{h * sh * std::cos(s + phi), h * sh * std::sin(s + phi), h * ch * std::cos(s)};
        if (!std::isfinite(beads[i].x) || !std::isfinite(beads[i].y) || !std::isfinite(beads[i].z))
            at_infinity.push_back(i);
    }
    for (int i : at_infinity) {
        const Vec3& a = beads[(i + n - 1) % n];
        const Vec3& b = beads[(i + 1) % n];
        Vec3 m = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z)) m = Vec3{0, 0, 0};
        beads[i] = m;
    }
    append_component(n, 1);
}

void construct_hopf(int argc, double a, double b, double c) {
    if (argc >= 2) {
        save_undo_state();
        double theta, phi;
        if (argc == 3) {
            double r;
            const Vec3 point = {a, b, c};
            cartesian_to_spherical(&point, &r, &theta, &phi);
        } else {
            theta = a * (M_PI / 180);
            phi = b * (M_PI / 180);
        }
        build_hopf_fibre(theta, phi);
        return;
    }
    // Every bead of the knot is replaced by the fibre over its direction.
    const int count = knot.bead_count;
    if (count == 0) return;
    long long need = static_cast<long long>(count) * params.N_torus;
    if (need > INT_MAX) need = INT_MAX;
    if (need < INT_MIN) need = INT_MIN;
    if (!reserve_for_construction(static_cast<int>(need), count, 1)) return;
    const int saved_new = params.new_;
    params.new_ = 0;
    std::vector<Vec3> points(knot.bead_positions, knot.bead_positions + count);
    for (int i = 0; i < count; i++) knot.saved_bead_positions[i] = points[i];
    delete_component(0, "all", 1);
    for (const Vec3& p : points) {
        double r, theta, phi;
        cartesian_to_spherical(&p, &r, &theta, &phi);
        build_hopf_fibre(theta, phi);
    }
    params.new_ = saved_new;
}
