// Exact orientation signs for the crossing finder: the determinant as an exact floating-point
// expansion (Dekker's product split, Knuth's two-sum), and the symbolic tie-break for collinear
// points. Needs IEEE double arithmetic without contraction (the build is ISO C++, no fast-math).
#include "invariants/exact_orientation.h"

#include <vector>

namespace {

// a * b = hi + lo exactly (Dekker: each factor split into two 26-bit halves).
inline void two_product(double a, double b, double& hi, double& lo) {
    const double splitter = 134217729.0;  // 2^27 + 1
    hi = a * b;
    double c = splitter * a;
    double abig = c - a;
    double ahi = c - abig;
    double alo = a - ahi;
    c = splitter * b;
    double bbig = c - b;
    double bhi = c - bbig;
    double blo = b - bhi;
    double err1 = hi - ahi * bhi;
    double err2 = err1 - alo * bhi;
    double err3 = err2 - ahi * blo;
    lo = alo * blo - err3;
}

// a + b = x + y exactly.
inline void two_sum(double a, double b, double& x, double& y) {
    x = a + b;
    double bv = x - a;
    double av = x - bv;
    double br = b - bv;
    double ar = a - av;
    y = ar + br;
}

// Adds b to the non-overlapping expansion e (increasing magnitude, zeros removed) in place.
int grow_expansion(int length, double* e, double b) {
    double q = b;
    int out = 0;
    for (int i = 0; i < length; i++) {
        double sum, err;
        two_sum(q, e[i], sum, err);
        q = sum;
        if (err != 0.0) e[out++] = err;
    }
    if (q != 0.0 || out == 0) e[out++] = q;
    return out;
}

// a - b = x + y exactly.
inline void two_diff(double a, double b, double& x, double& y) {
    x = a - b;
    double bv = a - x;
    double av = x + bv;
    double br = bv - b;
    double ar = a - av;
    y = ar + br;
}

// (x1 + y1)(x2 + y2) with each product split exactly, times sign, appended.
void product_2x2(std::vector<double>& out, const double* a, const double* b, double sign) {
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            double hi, lo;
            two_product(a[i], b[j], hi, lo);
            out.push_back(sign * hi);
            out.push_back(sign * lo);
        }
}

// cross(w, v) = w.x v.y - w.y v.x with w = W - O, v = Q - R: eight two-part products.
std::vector<double> cross_of_differences(const Vec3& W, const Vec3& O, const Vec3& Q, const Vec3& R) {
    double wx[2], wy[2], vx[2], vy[2];
    two_diff(W.x, O.x, wx[0], wx[1]);
    two_diff(W.y, O.y, wy[0], wy[1]);
    two_diff(Q.x, R.x, vx[0], vx[1]);
    two_diff(Q.y, R.y, vy[0], vy[1]);
    std::vector<double> out;
    product_2x2(out, wx, vy, 1.0);
    product_2x2(out, wy, vx, -1.0);
    return out;
}

// Every product of a part of a with a part of b, split exactly, times sign, appended.
void append_products(std::vector<double>& out, const std::vector<double>& a, const std::vector<double>& b, double sign) {
    for (double x : a)
        for (double y : b) {
            double hi, lo;
            two_product(x, y, hi, lo);
            out.push_back(sign * hi);
            out.push_back(sign * lo);
        }
}

int sign_of_sum(const std::vector<double>& parts) {
    std::vector<double> e(parts.size() + 1);
    int length = 0;
    for (double p : parts) length = grow_expansion(length, e.data(), p);
    double top = length > 0 ? e[static_cast<size_t>(length) - 1] : 0.0;
    return top > 0.0 ? 1 : (top < 0.0 ? -1 : 0);
}

}  // namespace

// s_k = N_k / D_k with N_k = cross(p_k - a0, q_k - p_k), D_k = cross(a1 - a0, q_k - p_k); the
// sign of s1 - s2 is that of (N1 D2 - N2 D1) D1 D2.
int compare_line_crossings(const Vec3* P, int a0, int a1, int p1, int q1, int p2, int q2) {
    std::vector<double> N1 = cross_of_differences(P[p1], P[a0], P[q1], P[p1]);
    std::vector<double> D1 = cross_of_differences(P[a1], P[a0], P[q1], P[p1]);
    std::vector<double> N2 = cross_of_differences(P[p2], P[a0], P[q2], P[p2]);
    std::vector<double> D2 = cross_of_differences(P[a1], P[a0], P[q2], P[p2]);
    std::vector<double> E;
    append_products(E, N1, D2, 1.0);
    append_products(E, N2, D1, -1.0);
    int se = sign_of_sum(E), s1 = sign_of_sum(D1), s2 = sign_of_sum(D2);
    return se * s1 * s2;
}

// det = ax by - ax cy - cx by - ay bx + ay cx + cy bx, each product split exactly, the twelve
// parts summed into one expansion whose largest part carries the sign.
int exact_orientation_sign(double ax, double ay, double bx, double by, double cx, double cy) {
    double parts[12];
    two_product(ax, by, parts[0], parts[1]);
    two_product(-ax, cy, parts[2], parts[3]);
    two_product(-cx, by, parts[4], parts[5]);
    two_product(-ay, bx, parts[6], parts[7]);
    two_product(ay, cx, parts[8], parts[9]);
    two_product(cy, bx, parts[10], parts[11]);
    double e[13];
    int length = 0;
    for (double p : parts) length = grow_expansion(length, e, p);
    double top = e[length - 1];
    return top > 0.0 ? 1 : (top < 0.0 ? -1 : 0);
}

int perturbed_orientation_sign(const Vec3* P, int a, int b, int c) {
    // Sort the three indices, counting the swaps: each swap of two rows flips the determinant.
    int idx[3] = {a, b, c};
    int parity = 1;
    if (idx[0] > idx[1]) { int t = idx[0]; idx[0] = idx[1]; idx[1] = t; parity = -parity; }
    if (idx[1] > idx[2]) { int t = idx[1]; idx[1] = idx[2]; idx[2] = t; parity = -parity; }
    if (idx[0] > idx[1]) { int t = idx[0]; idx[0] = idx[1]; idx[1] = t; parity = -parity; }
    const Vec3& I = P[idx[0]];
    const Vec3& J = P[idx[1]];
    const Vec3& K = P[idx[2]];
    // Coefficients of the largest perturbation terms: y_i, x_i, y_j, then x_i y_j (always 1).
    if (K.x != J.x) return parity * (K.x > J.x ? 1 : -1);
    if (J.y != K.y) return parity * (J.y > K.y ? 1 : -1);
    if (I.x != K.x) return parity * (I.x > K.x ? 1 : -1);
    return parity;
}

namespace {

// For rays from X through U and through V known to lie on one line: +1 the same way, -1 opposite,
// 0 when one of them has no length.
int collinear_direction(const Vec3& x, const Vec3& u, const Vec3& v) {
    double ux = u.x - x.x, vx = v.x - x.x, uy = u.y - x.y, vy = v.y - x.y;
    if (ux != 0.0 || vx != 0.0) {
        if (ux == 0.0 || vx == 0.0) return 0;
        return (ux > 0) == (vx > 0) ? 1 : -1;
    }
    if (uy == 0.0 || vy == 0.0) return 0;
    return (uy > 0) == (vy > 0) ? 1 : -1;
}

}  // namespace

int ray_in_ccw_sector(const Vec3* P, int X, int F, int T, int W) {
    const Vec3& x = P[X];
    const int oft = exact_orientation(P, X, F, T);
    const int ofw = exact_orientation(P, X, F, W);
    const int owt = exact_orientation(P, X, W, T);
    if (ofw == 0 || owt == 0) {
        // W along a boundary ray is undecidable; W opposite to one lies inside exactly when the
        // sector is wider than a half-turn.
        const int b = ofw == 0 ? F : T;
        if (collinear_direction(x, P[b], P[W]) != -1 || oft == 0) return -1;
        if (ofw == 0 && owt == 0) return -1;
        return oft < 0 ? 1 : 0;
    }
    if (oft > 0) return ofw > 0 && owt > 0 ? 1 : 0;
    if (oft < 0) return ofw < 0 && owt < 0 ? 0 : 1;
    // F, X and T on one line: a straight path has the left half-plane as its sector; a path
    // folding back on itself has none.
    if (collinear_direction(x, P[F], P[T]) != -1) return -1;
    return ofw > 0 ? 1 : 0;
}
