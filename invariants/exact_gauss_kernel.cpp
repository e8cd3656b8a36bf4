// The exact Gauss term of one segment against a run of segments, eight pairs at a time: the hot
// loop of the exact ACN and writhe, written without branches or library calls so that the
// compiler vectorises it (this file is built with -O3 -fno-math-errno -fno-trapping-math; on x86-64 an AVX2 copy is
// chosen at run time where the processor has it; no fused multiply-add, so every copy gives the
// same bits).
#include "invariants/exact_gauss_kernel.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define QX_GAUSS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QX_GAUSS_CLONES
#endif

namespace {

// atan(w) for |w| <= 0.66 by the rational approximation of the Cephes library (S. L. Moshier):
// w + w^3 P(w^2) / Q(w^2), within an ulp or so.
inline double atan_small(double w) {
    const double P0 = -8.750608600031904122785e-01, P1 = -1.615753718733365076637e+01,
                 P2 = -7.500855792314704667340e+01, P3 = -1.228866684490136173410e+02,
                 P4 = -6.485021904942025371773e+01;
    const double Q0 = 2.485846490142306297962e+01, Q1 = 1.650270098316988542046e+02,
                 Q2 = 4.328810604912902668951e+02, Q3 = 4.853903996359136964868e+02,
                 Q4 = 1.945506571482613964425e+02;
    const double z = w * w;
    const double p = (((P0 * z + P1) * z + P2) * z + P3) * z + P4;
    const double q = ((((z + Q0) * z + Q1) * z + Q2) * z + Q3) * z + Q4;
    return w + w * (z * p / q);
}

// atan2 by selects: the smaller of |x|, |y| over the larger gives an angle in [0, pi/4], taken
// about pi/4 (by (lo - hi) / (lo + hi)) above tan = 0.66 so that the series stays short, then
// reflected into the octant of (x, y). The low bits of pi/4 are added back where the angle is
// offset by it.
inline double atan2_inline(double y, double x) {
    const double pio4_hi = 7.85398163397448278999e-01, pio4_lo = 3.06161699786838301793e-17;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const double hi = steep ? ay : ax, lo = steep ? ax : ay;
    const bool near_diagonal = lo > 0.66 * hi;
    const double num = near_diagonal ? lo - hi : lo, den = near_diagonal ? lo + hi : hi;
    const double w = den > 0 ? num / den : 0.0;
    double r = atan_small(w);
    r = near_diagonal ? (pio4_hi + r) + pio4_lo : r;
    r = steep ? (2 * pio4_hi - r) + 2 * pio4_lo : r;
    r = std::copysign(1.0, x) < 0 ? (4 * pio4_hi - r) + 4 * pio4_lo : r;  // x < 0 or x = -0
    return std::copysign(r, y);
}

// The exact term of segments p1-p2 and p3-p4 (Banchoff; Klenin and Langowski): omega is the signed
// area that the directions r = q - p (p on the first segment, q on the second) cover on the unit
// sphere, a geodesic quadrilateral with corners r13, r14, r24, r23 (rij = pj - pi). Its sign is
// that of the crossing the pair shows; the writhe sums omega and the ACN |omega| (each over 2 pi).
//
// The area is taken as two triangles (r13, r14, r24) and (r13, r24, r23), each by van Oosterom and
// Strackee: tan(Omega / 2) = a . (b x c) / (|a||b||c| + (a . b)|c| + (a . c)|b| + (b . c)|a|).
// Both numerators equal -t, with t = (r34 x r12) . r13 six times the signed volume of the
// tetrahedron p1 p2 p3 p4, and the two half angles add in one atan2; the sign is turned so that
// omega has the sign of t (the crossing sign of the writhe):
//   omega = 2 atan2(t (d1 + d2), d1 d2 - t^2).
// Nothing is normalised: a coplanar or collinear pair has t = 0 and adds exactly 0, and a nearly
// coplanar one adds a tiny omega in proportion to t, where normalising the near-zero cross products
// of four corner triangles turned their rounding into random directions and whole steradians.
// The quadrilateral lies in an open hemisphere (r . (r12 x r34) has one sign over it), so
// |omega| < 2 pi and the two half angles add to less than pi, where the one atan2 is exact; the
// denominators are positive for every pair that does not touch. A pair whose omega is not a
// number (coincident beads) gives 0 for both.
inline double omega_inline(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                           double cz, double dx, double dy, double dz) {
    const double x13 = cx - ax, y13 = cy - ay, z13 = cz - az;
    const double x14 = dx - ax, y14 = dy - ay, z14 = dz - az;
    const double x23 = cx - bx, y23 = cy - by, z23 = cz - bz;
    const double x24 = dx - bx, y24 = dy - by, z24 = dz - bz;
    const double x12 = bx - ax, y12 = by - ay, z12 = bz - az;
    const double x34 = dx - cx, y34 = dy - cy, z34 = dz - cz;
    const double t = x13 * (y34 * z12 - z34 * y12) + y13 * (z34 * x12 - x34 * z12) + z13 * (x34 * y12 - y34 * x12);
    const double l13 = std::sqrt(x13 * x13 + y13 * y13 + z13 * z13);
    const double l14 = std::sqrt(x14 * x14 + y14 * y14 + z14 * z14);
    const double l23 = std::sqrt(x23 * x23 + y23 * y23 + z23 * z23);
    const double l24 = std::sqrt(x24 * x24 + y24 * y24 + z24 * z24);
    const double d13_14 = x13 * x14 + y13 * y14 + z13 * z14;
    const double d13_24 = x13 * x24 + y13 * y24 + z13 * z24;
    const double d14_24 = x14 * x24 + y14 * y24 + z14 * z24;
    const double d13_23 = x13 * x23 + y13 * y23 + z13 * z23;
    const double d24_23 = x24 * x23 + y24 * y23 + z24 * z23;
    const double d1 = l13 * l14 * l24 + d13_14 * l24 + d13_24 * l14 + d14_24 * l13;
    const double d2 = l13 * l24 * l23 + d13_24 * l23 + d13_23 * l24 + d24_23 * l13;
    const double omega = 2 * atan2_inline(t * (d1 + d2), d1 * d2 - t * t);
    // A coplanar pair adds exactly nothing; so does one whose omega is not a number.
    return t != 0 && omega == omega ? omega : 0.0;
}

constexpr int kLanes = 8;

}  // namespace

double exact_gauss_omega(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                         double cz, double dx, double dy, double dz) {
    return omega_inline(ax, ay, az, bx, by, bz, cx, cy, cz, dx, dy, dz);
}

double gauss_atan2(double y, double x) { return atan2_inline(y, x); }

// Eight running sums, one per lane, so that the loop needs no reassociation to be vectorised;
// they are added in lane order at the end, after the pairs left over.
QX_GAUSS_CLONES
void exact_gauss_run(double ax, double ay, double az, double bx, double by, double bz, const GaussSegmentEnds& s,
                     int begin, int end, double* acn, double* writhe) {
    const double* __restrict sx = s.sx;
    const double* __restrict sy = s.sy;
    const double* __restrict sz = s.sz;
    const double* __restrict ex = s.ex;
    const double* __restrict ey = s.ey;
    const double* __restrict ez = s.ez;
    double lane_acn[kLanes] = {0, 0, 0, 0, 0, 0, 0, 0}, lane_writhe[kLanes] = {0, 0, 0, 0, 0, 0, 0, 0};
    int j = begin;
    for (; j + kLanes <= end; j += kLanes)
        for (int k = 0; k < kLanes; k++) {
            const double omega = omega_inline(ax, ay, az, bx, by, bz, sx[j + k], sy[j + k], sz[j + k], ex[j + k],
                                              ey[j + k], ez[j + k]);
            lane_acn[k] += std::fabs(omega);
            lane_writhe[k] += omega;
        }
    double sum_acn = 0, sum_writhe = 0;
    for (; j < end; j++) {
        const double omega = omega_inline(ax, ay, az, bx, by, bz, sx[j], sy[j], sz[j], ex[j], ey[j], ez[j]);
        sum_acn += std::fabs(omega);
        sum_writhe += omega;
    }
    for (int k = 0; k < kLanes; k++) {
        sum_acn += lane_acn[k];
        sum_writhe += lane_writhe[k];
    }
    *acn += sum_acn;
    *writhe += sum_writhe;
}
