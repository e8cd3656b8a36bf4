// The electrostatic repulsion between all non-adjacent bead pairs: the quadratic heart of the step.
// Each pair (i < j) adds f = (pos i - pos j) kelec / max(r2, 0.01)^epow to bead i and -f to bead j.
//
// Every bead's force is computed by its own owner from all its partners in the plain double loop's
// order (partner index increasing), which gives the plain loop's sums to the bit: the loop adds
// -f(i, k) for i < k and then f(k, j) for j > k, and f(k, i) = -f(i, k) exactly, since negating a
// difference and multiplying by the same scalar round the same way. Each pair is evaluated twice,
// once for each end, but no bead's sum waits on another's, so groups of beads go to the threads in
// fixed blocks and the result cannot depend on the thread count or the order the blocks ran in.
// Inside a block, eight beads share each partner in vector lanes: a lane folds its own sum in
// partner order, the partners that must be left out (the bead itself and its two chain
// neighbours) are masked to a zero term, and the division, the one operation the lanes wait on,
// runs for eight pairs at once.
// Vectorised at O3 without errno or trap bookkeeping (no pair can produce either) and without
// fused multiply-adds, which would change the sums' bits; the pair loop is also built for AVX2 and
// AVX-512, chosen at start-up by the processor.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3", "no-math-errno", "no-trapping-math", "fp-contract=off")
// (Not in sanitizer builds: three instrumented clones take minutes to compile and test nothing more.)
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define QX_PAIR_LOOP_CLONES __attribute__((target_clones("default", "avx2", "avx512f")))
#endif
#endif
#ifndef QX_PAIR_LOOP_CLONES
#define QX_PAIR_LOOP_CLONES
#endif
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/parallel.h"
#include "core/parameters.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"

namespace {
typedef double Lanes __attribute__((vector_size(32)));
typedef long long LaneMask __attribute__((vector_size(32)));

constexpr int kGroup = 8;          // beads folded side by side: two vectors of four
constexpr int kBlockBeads = 64;    // beads per block of work handed to a thread
constexpr int kSerialBelow = 384;  // fewer beads than this are not worth waking the threads

struct Scratch {
    std::vector<double> x, y, z;
    void reserve_for(int n) {
        size_t m = static_cast<size_t>(n) + kGroup;
        for (auto* v : {&x, &y, &z})
            if (v->size() < m) v->resize(m);
    }
};
Scratch scratch;

struct Job {
    const double* x;
    const double* y;
    const double* z;
    int n;
    double k;
    double cut2;
};
} // namespace

// The forces of beads g .. g+7 (those below n) from all their partners, added to bead_forces.
template <int Form, int K, bool Cutoff>
QX_PAIR_LOOP_CLONES static void group_forces(const Job& job, int g) {
    const double* __restrict x = job.x;
    const double* __restrict y = job.y;
    const double* __restrict z = job.z;
    const int n = job.n;
    const int* next = knot.next_bead;
    const int* prev = knot.prev_bead;
    Vec3* force = knot.bead_forces;
    const int lanes = std::min(kGroup, n - g);

    // Lanes past the last bead repeat it; their sums are dropped.
    int bead[kGroup], nb[kGroup], pb[kGroup];
    for (int l = 0; l < kGroup; l++) {
        int b = g + (l < lanes ? l : lanes - 1);
        bead[l] = b;
        nb[l] = next[b];
        pb[l] = prev[b];
    }
    Lanes xi[2] = {}, yi[2] = {}, zi[2] = {}, ax[2] = {}, ay[2] = {}, az[2] = {};
    for (int h = 0; h < 2; h++)
        for (int l = 0; l < 4; l++) {
            int b = bead[4 * h + l];
            xi[h][l] = x[b];
            yi[h][l] = y[b];
            zi[h][l] = z[b];
            ax[h][l] = force[b].x;
            ay[h][l] = force[b].y;
            az[h][l] = force[b].z;
        }

    // The partners some lane must leave out, in increasing order; between them no lane skips.
    int skip[3 * kGroup];
    int skips = 0;
    for (int l = 0; l < kGroup; l++) {
        skip[skips++] = bead[l];
        skip[skips++] = nb[l];
        skip[skips++] = pb[l];
    }
    std::sort(skip, skip + skips);
    skips = static_cast<int>(std::unique(skip, skip + skips) - skip);

    const Lanes floor2 = {kMinimumSquaredDistance, kMinimumSquaredDistance, kMinimumSquaredDistance,
                          kMinimumSquaredDistance};
    const double k = job.k;
    const double cut2 = job.cut2;

    // r2^K with integer_power's products (x, x x, x (x x), (x x)(x x)), so the bits match.
#define LANE_POWER(v) (K == 0 ? one : K == 1 ? (v) : K == 2 ? (v) * (v) : K == 3 ? (v) * ((v) * (v)) : ((v) * (v)) * ((v) * (v)))
    const Lanes one = {1.0, 1.0, 1.0, 1.0};
    const Lanes cut = {cut2, cut2, cut2, cut2};

    // One partner j for all eight lanes; keep[h] masks the lanes that take the term.
#define QX_PAIR_TERM(j, keep0, keep1)                                                                       \
    do {                                                                                                     \
        const double xj = x[j], yj = y[j], zj = z[j];                                                        \
        for (int h = 0; h < 2; h++) {                                                                        \
            Lanes dx = xi[h] - xj, dy = yi[h] - yj, dz = zi[h] - zj;                                         \
            Lanes raw = dx * dx + dy * dy + dz * dz;                                                         \
            Lanes r2 = raw < floor2 ? floor2 : raw;                                                          \
            Lanes inv = {};                                                                                   \
            if constexpr (Form == kEpowWhole) {                                                              \
                inv = 1.0 / LANE_POWER(r2);                                                                  \
            } else if constexpr (Form == kEpowHalf) {                                                        \
                Lanes root = {};                                                                             \
                for (int l = 0; l < 4; l++) root[l] = __builtin_sqrt(r2[l]);                                 \
                inv = 1.0 / (LANE_POWER(r2) * root);                                                         \
            } else {                                                                                         \
                for (int l = 0; l < 4; l++) inv[l] = inverse_epow(r2[l]);                                    \
            }                                                                                                \
            Lanes s = k * inv;                                                                               \
            LaneMask take = h == 0 ? (keep0) : (keep1);                                                      \
            if constexpr (Cutoff) take &= (raw <= cut);                                                     \
            Lanes gx = dx * s, gy = dy * s, gz = dz * s;                                                     \
            ax[h] += (Lanes)((LaneMask)gx & take);                                                           \
            ay[h] += (Lanes)((LaneMask)gy & take);                                                           \
            az[h] += (Lanes)((LaneMask)gz & take);                                                           \
        }                                                                                                    \
    } while (0)

    const LaneMask all = {-1, -1, -1, -1};
    int j = 0;
    for (int s = 0; s <= skips; s++) {
        const int stop = s < skips ? skip[s] : n;
        for (; j < stop; j++) QX_PAIR_TERM(j, all, all);
        if (s == skips || j >= n) break;
        auto keeps = [&](int c) -> long long { return (j == bead[c] || j == nb[c] || j == pb[c]) ? 0 : -1; };
        const LaneMask keep0 = {keeps(0), keeps(1), keeps(2), keeps(3)};
        const LaneMask keep1 = {keeps(4), keeps(5), keeps(6), keeps(7)};
        QX_PAIR_TERM(j, keep0, keep1);
        j++;
    }
#undef QX_PAIR_TERM
#undef LANE_POWER

    for (int l = 0; l < lanes; l++) force[g + l] = Vec3{ax[l / 4][l % 4], ay[l / 4][l % 4], az[l / 4][l % 4]};
}

template <int Form, int K, bool Cutoff>
static void repulsion_blocks(const Job& job) {
    auto block = [&job](int b) {
        const int end = std::min(job.n, (b + 1) * kBlockBeads);
        for (int g = b * kBlockBeads; g < end; g += kGroup) group_forces<Form, K, Cutoff>(job, g);
    };
    const int blocks = (job.n + kBlockBeads - 1) / kBlockBeads;
    if (job.n < kSerialBelow) {
        for (int b = 0; b < blocks; b++) block(b);
        return;
    }
    parallel_blocks(blocks, block);
}

template <bool Cutoff>
static void repulsion(double cut2) {
    const int n = knot.bead_count;
    if (n < 2) return;
    scratch.reserve_for(n);
    const Vec3* pos = knot.bead_positions;
    for (int b = 0; b < n; b++) {
        scratch.x[b] = pos[b].x;
        scratch.y[b] = pos[b].y;
        scratch.z[b] = pos[b].z;
    }
    const Job job{scratch.x.data(), scratch.y.data(), scratch.z.data(), n, kelec, cut2};
    int whole = 0;
    switch (epow_form(&whole)) {
        case kEpowWhole:
            switch (whole) {
                case 1: repulsion_blocks<kEpowWhole, 1, Cutoff>(job); break;
                case 2: repulsion_blocks<kEpowWhole, 2, Cutoff>(job); break;
                case 3: repulsion_blocks<kEpowWhole, 3, Cutoff>(job); break;
                case 4: repulsion_blocks<kEpowWhole, 4, Cutoff>(job); break;
                default: repulsion_blocks<kEpowGeneral, 0, Cutoff>(job); break;
            }
            break;
        case kEpowHalf:
            switch (whole) {
                case 0: repulsion_blocks<kEpowHalf, 0, Cutoff>(job); break;
                case 1: repulsion_blocks<kEpowHalf, 1, Cutoff>(job); break;
                case 2: repulsion_blocks<kEpowHalf, 2, Cutoff>(job); break;
                case 3: repulsion_blocks<kEpowHalf, 3, Cutoff>(job); break;
                default: repulsion_blocks<kEpowGeneral, 0, Cutoff>(job); break;
            }
            break;
        default: repulsion_blocks<kEpowGeneral, 0, Cutoff>(job); break;
    }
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
