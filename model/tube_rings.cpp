// Smooth-tube rings of one closed component for the satellite constructions. The path and its
// frame follow the tube drawing: each bead's corner becomes a cubic Bezier arc between the
// midpoints of its edges; the first ring's normal is perpendicular(t), every later one the
// projection N = unit(t x B_prev), B = N x t, so the frame turns as little as the path lets it.
#include "model/tube_rings.h"

#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "model/knot_arrays.h"

namespace {

struct Ring {
    Vec3 centre{0, 0, 0}, n{1, 0, 0}, b{0, 1, 0};
};

// The ncurve points of bead c's corner arc, t = 0, 1/ncurve, ...: from M1 = (prev + c) / 2 towards
// M2 = (c + next) / 2 with control points K = w c + (1 - w) M (w = bezcpp).
void corner_points(const Vec3& c, const Vec3& prev, const Vec3& next, int ncurve, double w, std::vector<Vec3>* out) {
    Vec3 m1, m2, k1, k2;
    midpoint(&m1, &prev, &c);
    midpoint(&m2, &c, &next);
    interpolate_vectors(&k1, &m1, &c, w);
    interpolate_vectors(&k2, &m2, &c, w);
    for (int i = 0; i < ncurve; i++) {
        double t = static_cast<double>(i) / ncurve, s = 1.0 - t;
        double a = s * s * s, b = 3 * t * s * s, e = 3 * t * t * s, d = t * t * t;
        out->push_back(Vec3{a * m1.x + b * k1.x + e * k2.x + d * m2.x, a * m1.y + b * k1.y + e * k2.y + d * m2.y,
                            a * m1.z + b * k1.z + e * k2.z + d * m2.z});
    }
}

// The frame at a point reached along the unit tangent t from a ring with binormal b_prev.
void carry_frame(const Vec3& t, const Vec3* b_prev, Vec3* n, Vec3* b) {
    Vec3 raw;
    if (b_prev) cross_product(&raw, &t, b_prev);
    if (!b_prev || vector_length_squared(&raw) < 1e-24) perpendicular_vector(&raw, &t);
    normalize_vector(n, &raw);
    cross_product(b, n, &t);
}

}  // namespace

int emit_component_tube_rings(int component, int nseg, int ncurve, double radius, int closing_turn,
                              RingVertexHook vertex) {
    const ComponentRecord& r = knot.component_table[component];
    const Vec3* p = knot.bead_positions;
    std::vector<Vec3> path;
    for (int j = r.first_bead; j <= r.last_bead; j++) {
        int prev = j > r.first_bead ? j - 1 : r.last_bead, next = j < r.last_bead ? j + 1 : r.first_bead;
        corner_points(p[j], p[prev], p[next], ncurve, params.bezcpp, &path);
    }
    if (path.size() < 2) return 0;
    // The first point only orients the first ring; the path ends back at the first point. A point
    // equal to the last one is dropped, as the drawing drops it.
    path.push_back(path[0]);
    std::vector<Ring> rings;
    Vec3 last = path[0], t{0, 0, 1};
    for (size_t m = 1; m < path.size(); m++) {
        Vec3 d;
        subtract_vectors(&d, &path[m], &last);
        if (vector_length_squared(&d) == 0.0) continue;
        normalize_vector(&t, &d);
        Ring ring;
        ring.centre = path[m];
        carry_frame(t, rings.empty() ? nullptr : &rings.back().b, &ring.n, &ring.b);
        rings.push_back(ring);
        last = path[m];
    }
    if (rings.size() < 2) return 0;

    // Carried once more, onto the first ring's centre along its own tangent, the frame lies in
    // the first ring's plane turned by beta. The twist spreads the turn that brings side
    // closing_turn there onto side 0 of the first ring, taken the short way round.
    const Ring& first = rings.front();
    Vec3 closing_step, n_close{1, 0, 0}, b_close;
    subtract_vectors(&closing_step, &first.centre, &last);
    normalize_vector(&t, &closing_step);
    carry_frame(t, &rings.back().b, &n_close, &b_close);
    const double beta = std::atan2(dot_product(&first.n, &b_close), dot_product(&first.n, &n_close));
    double turn = beta - 2 * M_PI * closing_turn / nseg;
    turn = std::remainder(turn, 2 * M_PI);
    const double twist_per_ring = turn / static_cast<double>(rings.size());

    for (size_t m = 0; m < rings.size(); m++) {
        const Ring& ring = rings[m];
        const double a = twist_per_ring * static_cast<double>(m);
        for (int i = 0; i < nseg; i++) {
            double angle = a + 2 * M_PI * i / nseg, c = std::cos(angle), s = std::sin(angle);
            double q[3];
            for (int k = 0; k < 3; k++) q[k] = ring.centre[k] + radius * (c * ring.n[k] + s * ring.b[k]);
            vertex(q);
        }
    }
    return static_cast<int>(rings.size());
}
