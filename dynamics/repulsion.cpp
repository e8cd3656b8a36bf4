// The electrostatic repulsion between all non-adjacent bead pairs: the quadratic heart of the step.
// Each pair (i < j) adds f = (pos i - pos j) kelec / max(r2, 0.01)^epow to bead i and -f to bead j.
//
// Each pair is evaluated once (Newton's third law) and its two halves go to the two beads. The beads
// are cut into tiles of 64; tile rows I (pairs with tiles J >= I) are folded into units of equal work
// (row u with row T-1-u), and the units into a chunk count fixed by the bead count alone. Each chunk
// sums its pairs in a fixed order into its own force arrays, and the chunks are then added bead by
// bead in chunk order, so the result is the same bits on any thread count and in any block order.
// It differs from the plain double loop only by the order of the additions (rounding).
// Inside a tile, a bead i meets four partners j at once in vector lanes; the lanes of partners to
// leave out (j <= i in the diagonal tile, the two chain neighbours, the padding past the last bead)
// are masked to a zero term, and the mask is built only for the few bead-tile pairs that need it.
// Vectorised at O3 without errno or trap bookkeeping (no pair can produce either) and without
// fused multiply-adds, so every processor the clones are chosen for gives the same bits; the pair
// loop is also built for AVX2 and AVX-512, chosen at start-up by the processor.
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
typedef double LooseLanes __attribute__((vector_size(32), aligned(8))); // a load or store at any double

constexpr int kTile = 64;                 // beads per tile; a multiple of the four lanes
constexpr int kMostChunks = 48;           // enough to keep every core busy, few enough to add up
constexpr long kMostChunkCells = 1L << 21; // chunks x beads: bounds the chunks' arrays (48 MB)
constexpr int kSumBlock = 1024;           // beads per block of the final sum
constexpr int kSerialBelow = 384;         // fewer beads than this are not worth waking the threads

// The split of the work: a function of the bead count alone.
struct Layout {
    int n = 0;
    int stride = 0; // n rounded up to whole tiles
    int tiles = 0;
    int units = 0;  // folded row pairs
    int chunks = 0;
};

struct Scratch {
    std::vector<double> x, y, z; // positions; the padding past n is never taken
    std::vector<double> sums;    // chunk c: x at 3c stride, y at (3c+1) stride, z at (3c+2) stride
    std::vector<int> lowest;     // the first bead chunk c adds to
};
Scratch scratch;

Layout layout_for(int n) {
    Layout l;
    l.n = n;
    l.tiles = (n + kTile - 1) / kTile;
    l.stride = l.tiles * kTile;
    l.units = (l.tiles + 1) / 2;
    long by_memory = std::max(1L, kMostChunkCells / l.stride);
    l.chunks = static_cast<int>(std::min<long>({static_cast<long>(kMostChunks), static_cast<long>(l.units), by_memory}));
    return l;
}

int first_unit(const Layout& l, int chunk) { return static_cast<int>(1L * chunk * l.units / l.chunks); }

struct Job {
    Layout l;
    const double* x;
    const double* y;
    const double* z;
    double k;
    double cut2;
};
} // namespace

// The pairs of tile row `row` (every tile J >= row), added into one chunk's arrays sx, sy, sz.
template <int Form, int K, bool Cutoff>
QX_PAIR_LOOP_CLONES static void row_forces(const Job& job, int row, double* __restrict sx, double* __restrict sy,
                                           double* __restrict sz) {
    const double* __restrict x = job.x;
    const double* __restrict y = job.y;
    const double* __restrict z = job.z;
    const int n = job.l.n;
    const int* next = knot.next_bead;
    const int* prev = knot.prev_bead;
    const int i0 = row * kTile, i_end = std::min(n, i0 + kTile);

    const Lanes floor2 = {kMinimumSquaredDistance, kMinimumSquaredDistance, kMinimumSquaredDistance,
                          kMinimumSquaredDistance};
    const Lanes one = {1.0, 1.0, 1.0, 1.0};
    const double k = job.k;
    const Lanes cut = {job.cut2, job.cut2, job.cut2, job.cut2};
    const LaneMask all = {-1, -1, -1, -1};
    const LaneMask step = {0, 1, 2, 3};

    // r2^K with integer_power's products (x, x x, x (x x), (x x)(x x)).
#define LANE_POWER(v) (K == 0 ? one : K == 1 ? (v) : K == 2 ? (v) * (v) : K == 3 ? (v) * ((v) * (v)) : ((v) * (v)) * ((v) * (v)))

    // The terms of partners j .. j+3 on one bead (xi, yi, zi); `take` masks the lanes that count.
#define QX_BEAD_TERMS(xi, yi, zi, take_expr, gx, gy, gz)                                                     \
    Lanes gx, gy, gz;                                                                                        \
    do {                                                                                                     \
        Lanes dx = xi - xj, dy = yi - yj, dz = zi - zj;                                                      \
        Lanes raw = dx * dx + dy * dy + dz * dz;                                                             \
        Lanes r2 = raw < floor2 ? floor2 : raw;                                                              \
        Lanes s = {};                                                                                        \
        if constexpr (Form == kEpowWhole) {                                                                  \
            s = k / LANE_POWER(r2);                                                                          \
        } else if constexpr (Form == kEpowHalf) {                                                            \
            Lanes root = {};                                                                                 \
            for (int l = 0; l < 4; l++) root[l] = __builtin_sqrt(r2[l]);                                     \
            s = k / (LANE_POWER(r2) * root);                                                                 \
        } else {                                                                                             \
            for (int l = 0; l < 4; l++) s[l] = k * inverse_epow(r2[l]);                                      \
        }                                                                                                    \
        LaneMask take = (take_expr);                                                                         \
        if constexpr (Cutoff) take &= (raw <= cut);                                                         \
        gx = (Lanes)((LaneMask)(dx * s) & take);                                                             \
        gy = (Lanes)((LaneMask)(dy * s) & take);                                                             \
        gz = (Lanes)((LaneMask)(dz * s) & take);                                                             \
    } while (0)

    // Partners j .. j+3 of beads a and b = a + 1 at once: one load of the partners and one update of
    // their sums (by the two terms' sum) for two pairs.
#define QX_PAIR_TERMS(take_a, take_b)                                                                        \
    do {                                                                                                     \
        const Lanes xj = *reinterpret_cast<const LooseLanes*>(x + j);                                        \
        const Lanes yj = *reinterpret_cast<const LooseLanes*>(y + j);                                        \
        const Lanes zj = *reinterpret_cast<const LooseLanes*>(z + j);                                        \
        QX_BEAD_TERMS(xa, ya, za, take_a, gax, gay, gaz);                                                    \
        QX_BEAD_TERMS(xb, yb, zb, take_b, gbx, gby, gbz);                                                    \
        aax += gax, aay += gay, aaz += gaz;                                                                  \
        abx += gbx, aby += gby, abz += gbz;                                                                  \
        *reinterpret_cast<LooseLanes*>(sx + j) -= gax + gbx;                                                 \
        *reinterpret_cast<LooseLanes*>(sy + j) -= gay + gby;                                                 \
        *reinterpret_cast<LooseLanes*>(sz + j) -= gaz + gbz;                                                 \
    } while (0)

    auto in_tile = [](int v, int j0, int j_end) { return v >= j0 && v < j_end; };
    for (int J = row; J < job.l.tiles; J++) {
        const int j0 = J * kTile, j_end = std::min(n, j0 + kTile);
        const bool diagonal = J == row, partial = j_end - j0 < kTile;
        for (int a = i0; a < i_end; a += 2) {
            // Bead b past the row's last bead (an odd count) stands at a with every lane masked.
            const bool pair = a + 1 < i_end;
            const int b = pair ? a + 1 : a;
            const Lanes xa = {x[a], x[a], x[a], x[a]}, ya = {y[a], y[a], y[a], y[a]}, za = {z[a], z[a], z[a], z[a]};
            const Lanes xb = {x[b], x[b], x[b], x[b]}, yb = {y[b], y[b], y[b], y[b]}, zb = {z[b], z[b], z[b], z[b]};
            Lanes aax = {}, aay = {}, aaz = {}, abx = {}, aby = {}, abz = {};
            const int na = next[a], pa = prev[a], nb = next[b], pb = prev[b];
            const int j_start = diagonal ? ((a + 1) & ~3) : j0;
            const bool masked = diagonal || partial || !pair || in_tile(na, j0, j_end) || in_tile(pa, j0, j_end) ||
                                in_tile(nb, j0, j_end) || in_tile(pb, j0, j_end);
            int j = j_start;
            if (!masked) {
                for (; j < j_end; j += 4) QX_PAIR_TERMS(all, all);
            } else {
                const LaneMask lane_a = {a, a, a, a}, lane_na = {na, na, na, na}, lane_pa = {pa, pa, pa, pa};
                const LaneMask lane_b = {b, b, b, b}, lane_nb = {nb, nb, nb, nb}, lane_pb = {pb, pb, pb, pb};
                const LaneMask lane_end = {n, n, n, n};
                const LaneMask keep_b = pair ? all : LaneMask{0, 0, 0, 0};
                for (; j < j_end; j += 4) {
                    const LaneMask jv = step + (long long)j;
                    const LaneMask inside = jv < lane_end;
                    QX_PAIR_TERMS((jv > lane_a) & (jv != lane_na) & (jv != lane_pa) & inside,
                                  (jv > lane_b) & (jv != lane_nb) & (jv != lane_pb) & inside & keep_b);
                }
            }
            sx[a] += (aax[0] + aax[1]) + (aax[2] + aax[3]);
            sy[a] += (aay[0] + aay[1]) + (aay[2] + aay[3]);
            sz[a] += (aaz[0] + aaz[1]) + (aaz[2] + aaz[3]);
            if (pair) {
                sx[b] += (abx[0] + abx[1]) + (abx[2] + abx[3]);
                sy[b] += (aby[0] + aby[1]) + (aby[2] + aby[3]);
                sz[b] += (abz[0] + abz[1]) + (abz[2] + abz[3]);
            }
        }
    }
#undef QX_BEAD_TERMS
#undef QX_PAIR_TERMS
#undef LANE_POWER
}

// Chunk c: its arrays cleared from its lowest bead on, then its units' rows in order.
template <int Form, int K, bool Cutoff>
static void chunk_forces(const Job& job, int c) {
    const Layout& l = job.l;
    const int stride = l.stride;
    double* sx = scratch.sums.data() + 3L * c * stride;
    double* sy = sx + stride;
    double* sz = sy + stride;
    const int low = scratch.lowest[c];
    std::fill(sx + low, sx + stride, 0.0);
    std::fill(sy + low, sy + stride, 0.0);
    std::fill(sz + low, sz + stride, 0.0);
    const int u_end = first_unit(l, c + 1);
    for (int u = first_unit(l, c); u < u_end; u++) {
        row_forces<Form, K, Cutoff>(job, u, sx, sy, sz);
        const int mirror = l.tiles - 1 - u;
        if (mirror != u) row_forces<Form, K, Cutoff>(job, mirror, sx, sy, sz);
    }
}

// Every bead's force plus the chunks' sums, in chunk order.
static void add_chunk_sums(const Layout& l, int block) {
    const int begin = block * kSumBlock, end = std::min(l.n, begin + kSumBlock);
    Vec3* force = knot.bead_forces;
    const int stride = l.stride;
    for (int c = 0; c < l.chunks; c++) {
        const double* sx = scratch.sums.data() + 3L * c * stride;
        const double* sy = sx + stride;
        const double* sz = sy + stride;
        for (int b = std::max(begin, scratch.lowest[c]); b < end; b++) {
            force[b].x += sx[b];
            force[b].y += sy[b];
            force[b].z += sz[b];
        }
    }
}

template <class Body>
static void run_blocks(int blocks, bool threaded, Body& body) {
    if (threaded)
        parallel_blocks(blocks, body);
    else
        for (int b = 0; b < blocks; b++) body(b);
}

template <int Form, int K, bool Cutoff>
static void repulsion_chunks(const Job& job) {
    const bool threaded = job.l.n >= kSerialBelow;
    auto chunk = [&job](int c) { chunk_forces<Form, K, Cutoff>(job, c); };
    run_blocks(job.l.chunks, threaded, chunk);
    auto sum = [&job](int b) { add_chunk_sums(job.l, b); };
    run_blocks((job.l.n + kSumBlock - 1) / kSumBlock, threaded, sum);
}

template <bool Cutoff>
static void repulsion(double cut2) {
    const int n = knot.bead_count;
    if (n < 2) return;
    const Layout l = layout_for(n);
    for (auto* v : {&scratch.x, &scratch.y, &scratch.z})
        if (v->size() < static_cast<size_t>(l.stride)) v->resize(l.stride);
    const size_t cells = 3UL * l.chunks * l.stride;
    if (scratch.sums.size() < cells) scratch.sums.resize(cells);
    scratch.lowest.resize(l.chunks);
    for (int c = 0; c < l.chunks; c++) scratch.lowest[c] = first_unit(l, c) * kTile;
    const Vec3* pos = knot.bead_positions;
    for (int b = 0; b < n; b++) {
        scratch.x[b] = pos[b].x;
        scratch.y[b] = pos[b].y;
        scratch.z[b] = pos[b].z;
    }
    for (int b = n; b < l.stride; b++) scratch.x[b] = scratch.y[b] = scratch.z[b] = 0.0;
    const Job job{l, scratch.x.data(), scratch.y.data(), scratch.z.data(), kelec, cut2};
    int whole = 0;
    switch (epow_form(&whole)) {
        case kEpowWhole:
            switch (whole) {
                case 1: repulsion_chunks<kEpowWhole, 1, Cutoff>(job); break;
                case 2: repulsion_chunks<kEpowWhole, 2, Cutoff>(job); break;
                case 3: repulsion_chunks<kEpowWhole, 3, Cutoff>(job); break;
                case 4: repulsion_chunks<kEpowWhole, 4, Cutoff>(job); break;
                default: repulsion_chunks<kEpowGeneral, 0, Cutoff>(job); break;
            }
            break;
        case kEpowHalf:
            switch (whole) {
                case 0: repulsion_chunks<kEpowHalf, 0, Cutoff>(job); break;
                case 1: repulsion_chunks<kEpowHalf, 1, Cutoff>(job); break;
                case 2: repulsion_chunks<kEpowHalf, 2, Cutoff>(job); break;
                case 3: repulsion_chunks<kEpowHalf, 3, Cutoff>(job); break;
                default: repulsion_chunks<kEpowGeneral, 0, Cutoff>(job); break;
            }
            break;
        default: repulsion_chunks<kEpowGeneral, 0, Cutoff>(job); break;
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
