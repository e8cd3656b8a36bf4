// The electrostatic repulsion between all non-adjacent bead pairs: the quadratic heart of the step.
// Each pair (i < j) adds f = (pos i - pos j) kelec / max(r2, 0.01)^epow to bead i and -f to bead j.
//
// The positions and forces are copied into structure-of-arrays scratch once per call, so the inner
// loop runs over contiguous doubles and vectorises. Every force still receives its terms in the
// order of the plain double loop (row by row, j increasing), so the sums are the plain loop's sums:
// the vector part computes a row's pair forces into a row buffer and subtracts them from the later
// beads (one update each per row); the row's own bead then adds its buffer up in j order. Rows are
// taken four at a time so that the four in-order sums run side by side instead of waiting on each
// other's additions.
// Vectorised at O3 without errno or trap bookkeeping (no pair can produce either) and without
// fused multiply-adds, which would change the sums' bits; the pair loop is also built for AVX2 and
// AVX-512, chosen at start-up by the processor.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3", "no-math-errno", "no-trapping-math", "fp-contract=off")
#if defined(__x86_64__)
#define QX_PAIR_LOOP_CLONES __attribute__((target_clones("default", "avx2", "avx512f")))
#endif
#endif
#ifndef QX_PAIR_LOOP_CLONES
#define QX_PAIR_LOOP_CLONES
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"

namespace {
constexpr int kTile = 4;
struct Scratch {
    std::vector<double> x, y, z, fx, fy, fz;
    std::vector<double> t[kTile][3]; // a row buffer per row of the tile
    void reserve_for(int n) {
        size_t m = static_cast<size_t>(n);
        for (auto* v : {&x, &y, &z, &fx, &fy, &fz})
            if (v->size() < m) v->resize(m);
        for (auto& row : t)
            for (auto& v : row)
                if (v.size() < m) v.resize(m);
    }
};
Scratch scratch;

struct Arrays {
    const double* x;
    const double* y;
    const double* z;
    double* fx;
    double* fy;
    double* fz;
};
} // namespace

template <int Form, int K>
static inline double inverse_power(double r2) {
    if constexpr (Form == kEpowWhole)
        return 1.0 / integer_power_of<K>(r2);
    else if constexpr (Form == kEpowHalf)
        return 1.0 / (integer_power_of<K>(r2) * std::sqrt(r2));
    else
        return inverse_epow(r2);
}

// Pair forces of bead i with beads a..b-1: stored in t* for the row sum, subtracted from f* at once.
template <int Form, int K, bool Cutoff>
QX_PAIR_LOOP_CLONES static void row_span(const double* __restrict x, const double* __restrict y, const double* __restrict z,
                     double* __restrict fx, double* __restrict fy, double* __restrict fz, double* __restrict tx,
                     double* __restrict ty, double* __restrict tz, int i, int a, int b, double k, double cut2) {
    const double xi = x[i], yi = y[i], zi = z[i];
    for (int j = a; j < b; j++) {
        double dx = xi - x[j], dy = yi - y[j], dz = zi - z[j];
        double raw = dx * dx + dy * dy + dz * dz;
        double r2 = raw < kMinimumSquaredDistance ? kMinimumSquaredDistance : raw;
        double s = k * inverse_power<Form, K>(r2);
        if constexpr (Cutoff) s *= static_cast<double>(raw <= cut2);
        double gx = dx * s, gy = dy * s, gz = dz * s;
        tx[j] = gx;
        ty[j] = gy;
        tz[j] = gz;
        fx[j] -= gx;
        fy[j] -= gy;
        fz[j] -= gz;
    }
}

// Row i: its pairs with every later bead except its two chain neighbours, whose buffer entries are
// zero (adding a zero leaves the sum as it is).
template <int Form, int K, bool Cutoff>
static void row_forces(const Arrays& a, double* tx, double* ty, double* tz, int i, int n, double k, double cut2) {
    int e1 = knot.next_bead[i], e2 = knot.prev_bead[i];
    if (e1 > e2) std::swap(e1, e2);
    int start = i + 1;
    for (int e : {e1, e2}) {
        if (e < start) continue;
        row_span<Form, K, Cutoff>(a.x, a.y, a.z, a.fx, a.fy, a.fz, tx, ty, tz, i, start, e, k, cut2);
        tx[e] = ty[e] = tz[e] = 0.0;
        start = e + 1;
    }
    row_span<Form, K, Cutoff>(a.x, a.y, a.z, a.fx, a.fy, a.fz, tx, ty, tz, i, start, n, k, cut2);
}

template <int Form, int K, bool Cutoff>
static void repulsion_rows(int n, double cut2) {
    Arrays a{scratch.x.data(), scratch.y.data(), scratch.z.data(), scratch.fx.data(), scratch.fy.data(),
             scratch.fz.data()};
    double* t[kTile][3];
    for (int r = 0; r < kTile; r++)
        for (int c = 0; c < 3; c++) t[r][c] = scratch.t[r][c].data();
    const double k = kelec;
    int i = 0;
    // Whole tiles: four rows' pair forces, then their four sums side by side.
    for (; i + kTile < n; i += kTile) {
        for (int r = 0; r < kTile; r++) row_forces<Form, K, Cutoff>(a, t[r][0], t[r][1], t[r][2], i + r, n, k, cut2);
        double acc[kTile][3];
        for (int r = 0; r < kTile; r++) {
            // A row's sum starts from the force its bead has after all earlier rows.
            acc[r][0] = a.fx[i + r];
            acc[r][1] = a.fy[i + r];
            acc[r][2] = a.fz[i + r];
            for (int j = i + r + 1; j < i + kTile; j++) {
                acc[r][0] += t[r][0][j];
                acc[r][1] += t[r][1][j];
                acc[r][2] += t[r][2][j];
            }
        }
        const double *t0x = t[0][0], *t0y = t[0][1], *t0z = t[0][2];
        const double *t1x = t[1][0], *t1y = t[1][1], *t1z = t[1][2];
        const double *t2x = t[2][0], *t2y = t[2][1], *t2z = t[2][2];
        const double *t3x = t[3][0], *t3y = t[3][1], *t3z = t[3][2];
        double a0x = acc[0][0], a0y = acc[0][1], a0z = acc[0][2];
        double a1x = acc[1][0], a1y = acc[1][1], a1z = acc[1][2];
        double a2x = acc[2][0], a2y = acc[2][1], a2z = acc[2][2];
        double a3x = acc[3][0], a3y = acc[3][1], a3z = acc[3][2];
        for (int j = i + kTile; j < n; j++) {
            a0x += t0x[j];
            a0y += t0y[j];
            a0z += t0z[j];
            a1x += t1x[j];
            a1y += t1y[j];
            a1z += t1z[j];
            a2x += t2x[j];
            a2y += t2y[j];
            a2z += t2z[j];
            a3x += t3x[j];
            a3y += t3y[j];
            a3z += t3z[j];
        }
        a.fx[i] = a0x, a.fy[i] = a0y, a.fz[i] = a0z;
        a.fx[i + 1] = a1x, a.fy[i + 1] = a1y, a.fz[i + 1] = a1z;
        a.fx[i + 2] = a2x, a.fy[i + 2] = a2y, a.fz[i + 2] = a2z;
        a.fx[i + 3] = a3x, a.fy[i + 3] = a3y, a.fz[i + 3] = a3z;
    }
    // The last rows one by one.
    for (; i + 1 < n; i++) {
        row_forces<Form, K, Cutoff>(a, t[0][0], t[0][1], t[0][2], i, n, k, cut2);
        double ax = a.fx[i], ay = a.fy[i], az = a.fz[i];
        for (int j = i + 1; j < n; j++) {
            ax += t[0][0][j];
            ay += t[0][1][j];
            az += t[0][2][j];
        }
        a.fx[i] = ax, a.fy[i] = ay, a.fz[i] = az;
    }
}

template <bool Cutoff>
static void repulsion(double cut2) {
    const int n = knot.bead_count;
    if (n < 2) return;
    scratch.reserve_for(n);
    const Vec3* pos = knot.bead_positions;
    Vec3* force = knot.bead_forces;
    for (int b = 0; b < n; b++) {
        scratch.x[b] = pos[b].x;
        scratch.y[b] = pos[b].y;
        scratch.z[b] = pos[b].z;
        scratch.fx[b] = force[b].x;
        scratch.fy[b] = force[b].y;
        scratch.fz[b] = force[b].z;
    }
    int whole = 0;
    switch (epow_form(&whole)) {
        case kEpowWhole:
            switch (whole) {
                case 1: repulsion_rows<kEpowWhole, 1, Cutoff>(n, cut2); break;
                case 2: repulsion_rows<kEpowWhole, 2, Cutoff>(n, cut2); break;
                case 3: repulsion_rows<kEpowWhole, 3, Cutoff>(n, cut2); break;
                case 4: repulsion_rows<kEpowWhole, 4, Cutoff>(n, cut2); break;
                default: repulsion_rows<kEpowGeneral, 0, Cutoff>(n, cut2); break;
            }
            break;
        case kEpowHalf:
            switch (whole) {
                case 0: repulsion_rows<kEpowHalf, 0, Cutoff>(n, cut2); break;
                case 1: repulsion_rows<kEpowHalf, 1, Cutoff>(n, cut2); break;
                case 2: repulsion_rows<kEpowHalf, 2, Cutoff>(n, cut2); break;
                case 3: repulsion_rows<kEpowHalf, 3, Cutoff>(n, cut2); break;
                default: repulsion_rows<kEpowGeneral, 0, Cutoff>(n, cut2); break;
            }
            break;
        default: repulsion_rows<kEpowGeneral, 0, Cutoff>(n, cut2); break;
    }
    for (int b = 0; b < n; b++) force[b] = Vec3{scratch.fx[b], scratch.fy[b], scratch.fz[b]};
    // The last pair of the plain loop, for the verbose-7 trace.
    for (int i = n - 2; i >= 0; i--) {
        int j = n - 1;
        while (j > i && (j == knot.next_bead[i] || j == knot.prev_bead[i])) j--;
        if (j > i) {
            electric_pair_force(i, j, last_term_force);
            break;
        }
    }
}

void electrostatic_repulsion() { repulsion<false>(0.0); }

void electrostatic_repulsion_within_cutoff() { repulsion<true>(params.aelmag * params.aelmag); }
