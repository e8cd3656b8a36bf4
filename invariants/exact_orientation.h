// The orientation of three projected points, exact and never zero: the crossing finder's one
// geometric question. Every crossing decision is made from these signs, so it holds at any scale
// and bead density and is consistent between the segments that share a bead.
//
// orientation_sign(P, a, b, c) is the sign of det[B - A, C - A] for A = P[a], B = P[b], C = P[c]
// (x and y only): +1 when a, b, c turn counterclockwise, -1 clockwise. A fast floating-point
// evaluation is trusted when it clears its error bound (Shewchuk's bound for orient2d); otherwise
// the determinant is summed exactly from its six products. An exact zero (collinear points) is
// resolved by simulation of simplicity (Edelsbrunner and Muecke): point k is moved by
// (eps^(2^(2k+1)), eps^(2^(2k))) for an infinitesimal eps > 0, so the answer is the sign of the
// moved determinant. With the indices sorted i < j < k this is the first non-zero of
//   D, x_k - x_j, y_j - y_k, x_i - x_k, +1
// times the parity of the sort. The indices must be distinct (bead numbers are).
#pragma once

#include "core/vec.h"

// Sign of the exact determinant of the coordinates, 0 when the points are exactly collinear.
int exact_orientation_sign(double ax, double ay, double bx, double by, double cx, double cy);

// The symbolic tie-break for three exactly collinear points with distinct indices.
int perturbed_orientation_sign(const Vec3* P, int a, int b, int c);

// The exact sign without the tie-break: 0 for exactly collinear points.
inline int exact_orientation(const Vec3* P, int a, int b, int c) {
    const Vec3& A = P[a];
    const Vec3& B = P[b];
    const Vec3& C = P[c];
    double detleft = (A.x - C.x) * (B.y - C.y);
    double detright = (A.y - C.y) * (B.x - C.x);
    double det = detleft - detright;
    double detsum;
    if (detleft > 0.0) {
        if (detright <= 0.0) return 1;
        detsum = detleft + detright;
    } else if (detleft < 0.0) {
        if (detright >= 0.0) return -1;
        detsum = -detleft - detright;
    } else {
        return detright < 0.0 ? 1 : (detright > 0.0 ? -1 : 0);
    }
    // (3 + 16 eps) eps with eps = 2^-53: the relative error of det in the cases left.
    const double bound = 3.3306690738754716e-16 * detsum;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return exact_orientation_sign(A.x, A.y, B.x, B.y, C.x, C.y);
}

inline int orientation_sign(const Vec3* P, int a, int b, int c) {
    int s = exact_orientation(P, a, b, c);
    return s != 0 ? s : perturbed_orientation_sign(P, a, b, c);
}

// Whether segment a0-a1 and segment b0-b1 (bead indices into P) cross in the perturbed plane.
inline bool segments_cross_exactly(const Vec3* P, int a0, int a1, int b0, int b1) {
    if (orientation_sign(P, a0, a1, b0) == orientation_sign(P, a0, a1, b1)) return false;
    return orientation_sign(P, b0, b1, a0) != orientation_sign(P, b0, b1, a1);
}

// Whether the ray from X through W lies strictly inside the counterclockwise sector from the ray
// X->F to the ray X->T (a half-plane when F and T lie on opposite sides of X): 1 or 0, and -1
// when W lies on the line of a boundary ray or the two rays point the same way.
int ray_in_ccw_sector(const Vec3* P, int X, int F, int T, int W);

// Along segment a0-a1, the sign of s1 - s2 for its crossings with the lines p1-q1 and p2-q2
// (s the parameter of the meeting point), exactly: the near-ties of the segment threads.
int compare_line_crossings(const Vec3* P, int a0, int a1, int p1, int q1, int p2, int q2);
