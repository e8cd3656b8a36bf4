// The thickness and the exact average crossing number (see measures.h).
#include "invariants/measures.h"

#include <cmath>

#include "core/geometry.h"
#include "core/vec.h"
#include "model/knot_arrays.h"

double gauss_acn_sum = 0;
double gauss_writhe_sum = 0;

// Value forms of the core vector operations, so the solid-angle formula below reads as written.
static inline Vec3 diff(const Vec3& a, const Vec3& b) {
    Vec3 d;
    return *subtract_vectors(&d, &a, &b);
}
static inline double dot(const Vec3& a, const Vec3& b) { return dot_product(&a, &b); }
static inline Vec3 cross(const Vec3& a, const Vec3& b) {
    Vec3 c;
    return *cross_product(&c, &a, &b);
}
static inline Vec3 unit(const Vec3& v) {
    double l = std::sqrt(dot(v, v));
    return l == 0 ? v : Vec3{v.x / l, v.y / l, v.z / l};
}

// Segment b counts against a only where some of it lies across a's length (the normal separation).
static void thickness_pair_test(int a, int b, double& best) {
    const Vec3& a0 = knot.bead_positions[a];
    const Vec3& a1 = knot.bead_positions[knot.next_bead[a]];
    const Vec3& b0 = knot.bead_positions[b];
    const Vec3& b1 = knot.bead_positions[knot.next_bead[b]];
    Vec3 u = diff(a1, a0);
    double L = std::sqrt(dot(u, u));
    u = unit(u);
    double s0 = dot(diff(b0, a0), u), s1 = dot(diff(b1, a0), u);
    if ((s0 > L && s1 > L) || (s0 < 0 && s1 < 0)) return;
    Vec3 pa, pb;
    double d = closest_points_on_segments(&a0, &a1, &b0, &b1, &pa, &pb);
    if (d < best) best = d;
}

double knot_thickness() {
    double best = 1e18;
    for_each_segment_pair([&](int i, int, int j, int) {
        thickness_pair_test(i, j, best);
        thickness_pair_test(j, i, best);
    });
    return best;
}

double inverse_thickness() { return 1.0 / knot_thickness(); }

// The exact solid-angle term of two segments p1-p2 and p3-p4 (Banchoff; Klenin and Langowski):
// the area the pair covers on the sphere of directions, signed by the crossing.
static void exact_gauss_term(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
    Vec3 r13 = diff(p3, p1), r14 = diff(p4, p1), r23 = diff(p3, p2), r24 = diff(p4, p2);
    Vec3 r12 = diff(p2, p1), r34 = diff(p4, p3);
    Vec3 m1 = unit(cross(r13, r14)), m2 = unit(cross(r14, r24)), m3 = unit(cross(r24, r23)),
         m4 = unit(cross(r23, r13));
    double omega = std::asin(dot(m1, m2)) + std::asin(dot(m2, m3)) + std::asin(dot(m3, m4)) + std::asin(dot(m4, m1));
    if (std::isnan(omega)) return;
    gauss_acn_sum += omega;
    double t = dot(cross(r34, r12), r13);
    if (t > 0)
        gauss_writhe_sum += omega;
    else if (t < 0)
        gauss_writhe_sum -= omega;
}

double exact_acn_and_writhe() {
    gauss_acn_sum = gauss_writhe_sum = 0;
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    for_each_segment_pair([&](int i, int, int j, int) { exact_gauss_term(pos[i], pos[next[i]], pos[j], pos[next[j]]); });
    gauss_writhe_sum /= 2 * M_PI;
    return gauss_acn_sum / (2 * M_PI);
}
