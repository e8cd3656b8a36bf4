// The electrostatic repulsion between all non-adjacent bead pairs: the quadratic heart of the step.
// Each pair (i < j) adds f = (pos i - pos j) kelec / max(r2, 0.01)^epow to bead i and -f to bead j.
//
// Each pair is evaluated once (Newton's third law) and its two halves go to the two beads. The beads
// are cut into tiles of 64 and the tiles into bands of S tiles, S fixed by the bead count alone; a
// block is a pair of bands (R <= C) and sums its pairs in a fixed order into small arrays of its
// own, one for band R's beads and one for band C's. Each bead then adds the arrays of the blocks
// it is in, in block order, so the result is the same bits on any thread count and in any block
// order. A block touches only its two bands of the pass's one copy of the positions (coordinate by
// coordinate), so they and its arrays stay in its core's cache; the big blocks are handed out first
// and the small diagonal ones last, so the threads finish together.
// It differs from the plain double loop only by the order of the additions (rounding).
// Inside a tile, a bead i meets eight partners j at once in vector lanes; partners to leave out
// (j <= i in the diagonal tile, the two chain neighbours, the padding past the last bead) get a
// zero scale factor, so every tile runs the same loop. The form within a cutoff meets four
// partners at once and masks the lanes to leave out to a zero term, building the mask only for
// the few bead-tile pairs that need it.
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
// Eight partners at once in the whole tiles that need no mask: a pair's term is the same
// operations whatever the width; the row bead's sums keep eight lanes through the tile and fold
// to four at its end (an order of the additions of its own, the same on every processor).
typedef double Wide __attribute__((vector_size(64)));
typedef double LooseWide __attribute__((vector_size(64), aligned(8)));
#define low_half(w) __builtin_shufflevector(w, w, 0, 1, 2, 3)
#define high_half(w) __builtin_shufflevector(w, w, 4, 5, 6, 7)

constexpr int kTile = 64;          // beads per tile; a multiple of the four lanes
constexpr int kMostBlocks = 256;   // band pairs: enough to share out evenly, few enough to add up
constexpr int kSerialBelow = 384;  // fewer beads than this are not worth waking the threads
constexpr long kMostCells = 1L << 21; // bands x beads: each bead has a sum in M arrays (48 MB at most)

// The split of the work: a function of the bead count alone.
struct Layout {
    int n = 0;
    int tiles = 0;
    int band = 0;  // tiles per band (S)
    int bands = 0; // M
    int blocks = 0;
    int band_beads() const { return band * kTile; }
};

Layout layout_for(int n) {
    Layout l;
    l.n = n;
    l.tiles = (n + kTile - 1) / kTile;
    const long by_memory = std::max(1L, kMostCells / std::max(n, 1));
    l.band = 1;
    for (;;) {
        l.bands = (l.tiles + l.band - 1) / l.band;
        l.blocks = l.bands * (l.bands + 1) / 2;
        if (l.blocks <= kMostBlocks && l.bands <= by_memory) break;
        l.band *= 2;
    }
    return l;
}

struct Block {
    int row_band, col_band;
    long sums; // offset of its arrays: x, y, z of the row band, then (off the diagonal) of the column band
};

// The box of a tile's beads (the padding's zeros included: it only grows).
struct TileBox {
    double lo[3], hi[3];
};

struct Scratch {
    std::vector<Block> blocks;   // in band order: (0,0), (0,1), ..., (1,1), ...
    std::vector<int> handout;    // the order the threads take them: the most pairs first
    std::vector<double> sums;
    int layout_for = -1;         // the bead count the blocks were cut for
    // The positions coordinate by coordinate, zero past the last bead to the end of the last band,
    // and the box of every tile: made once a pass, read by every block.
    std::vector<double> x, y, z;
    std::vector<TileBox> boxes;
};
Scratch scratch;

long block_pairs(const Layout& l, const Block& b) {
    auto tiles_of = [&](int band) { return std::min(l.tiles, (band + 1) * l.band) - band * l.band; };
    long r = tiles_of(b.row_band), c = tiles_of(b.col_band);
    return b.row_band == b.col_band ? r * (r + 1) / 2 : r * c;
}

void cut_blocks(const Layout& l) {
    if (scratch.layout_for == l.n) return;
    scratch.blocks.clear();
    long at = 0;
    const long band_cells = 3L * l.band_beads();
    for (int r = 0; r < l.bands; r++)
        for (int c = r; c < l.bands; c++) {
            scratch.blocks.push_back(Block{r, c, at});
            at += r == c ? band_cells : 2 * band_cells;
        }
    scratch.sums.assign(static_cast<size_t>(at), 0.0);
    scratch.handout.resize(scratch.blocks.size());
    for (size_t k = 0; k < scratch.handout.size(); k++) scratch.handout[k] = static_cast<int>(k);
    std::stable_sort(scratch.handout.begin(), scratch.handout.end(), [&](int a, int b) {
        return block_pairs(l, scratch.blocks[a]) > block_pairs(l, scratch.blocks[b]);
    });
    scratch.layout_for = l.n;
}

struct Job {
    Layout l;
    double k;
    double cut2;
};

// The pass's copy of the positions and the boxes of its tiles.
void copy_positions(const Layout& l) {
    const size_t cells = static_cast<size_t>(l.bands) * l.band_beads();
    for (auto* v : {&scratch.x, &scratch.y, &scratch.z})
        if (v->size() < cells) v->resize(cells);
    const Vec3* pos = knot.bead_positions;
    for (int b = 0; b < l.n; b++) scratch.x[b] = pos[b].x, scratch.y[b] = pos[b].y, scratch.z[b] = pos[b].z;
    std::fill(scratch.x.begin() + l.n, scratch.x.begin() + cells, 0.0);
    std::fill(scratch.y.begin() + l.n, scratch.y.begin() + cells, 0.0);
    std::fill(scratch.z.begin() + l.n, scratch.z.begin() + cells, 0.0);
    scratch.boxes.resize(static_cast<size_t>(l.tiles));
    for (int t = 0; t < l.tiles; t++) {
        TileBox& box = scratch.boxes[t];
        const double* c[3] = {scratch.x.data() + t * kTile, scratch.y.data() + t * kTile, scratch.z.data() + t * kTile};
        for (int a = 0; a < 3; a++) {
            double lo = c[a][0], hi = c[a][0];
            for (int b = 1; b < kTile; b++) lo = std::min(lo, c[a][b]), hi = std::max(hi, c[a][b]);
            box.lo[a] = lo, box.hi[a] = hi;
        }
    }
}

// Whether every pair of beads of the two boxes is so far apart that the floor of r2 cannot apply,
// with room for the rounding of r2 (a few ulps); a box that is not finite is never apart.
bool apart_beyond_floor(const TileBox& p, const TileBox& q) {
    double gap2 = 0;
    for (int a = 0; a < 3; a++) {
        double gap = std::max(q.lo[a] - p.hi[a], p.lo[a] - q.hi[a]);
        if (gap > 0) gap2 += gap * gap;
    }
    return gap2 >= kMinimumSquaredDistance * (1 + 1e-9) && std::isfinite(gap2);
}
} // namespace

// The pairs of tile `row` with tiles j_begin .. j_end_tile - 1. The row's beads are read from xr, yr,
// zr and summed into rx, ry, rz, all indexed from bead ro; the partners from xc, yc, zc into cx, cy,
// cz, indexed from bead co (the same arrays on a diagonal block).
// far[J - j_begin] says that no bead of tile J comes within the floor distance of the row's beads,
// so that their pairs need no floor.
template <int Form, int K, bool Cutoff>
QX_PAIR_LOOP_CLONES static void row_forces(const Job& job, int row, int j_begin, int j_end_tile, const double* xr,
                                           const double* yr, const double* zr, double* rx, double* ry, double* rz,
                                           int ro, const double* xc, const double* yc, const double* zc, double* cx,
                                           double* cy, double* cz, int co, const unsigned char* far) {
    const int n = job.l.n;
    const int* next = knot.next_bead;
    const int* prev = knot.prev_bead;
    const int i0 = row * kTile, i_end = std::min(n, i0 + kTile);

    const Lanes floor2 = {kMinimumSquaredDistance, kMinimumSquaredDistance, kMinimumSquaredDistance,
                          kMinimumSquaredDistance};
    const double k = job.k;
    const Lanes cut = {job.cut2, job.cut2, job.cut2, job.cut2};
    const Wide wide_floor2 = {kMinimumSquaredDistance, kMinimumSquaredDistance, kMinimumSquaredDistance,
                              kMinimumSquaredDistance, kMinimumSquaredDistance, kMinimumSquaredDistance,
                              kMinimumSquaredDistance, kMinimumSquaredDistance};
    const LaneMask all = {-1, -1, -1, -1};
    const LaneMask step = {0, 1, 2, 3};

    // r2^K with integer_power's products (x, x x, x (x x), (x x)(x x)).
#define LANE_POWER(v) (K == 0 ? decltype(v){} + 1.0 : K == 1 ? (v) : K == 2 ? (v) * (v) : K == 3 ? (v) * ((v) * (v)) : ((v) * (v)) * ((v) * (v)))

    // s = kelec / r2^epow, lane by lane.
#define QX_SCALE_OF(r2, s)                                                                                   \
    do {                                                                                                     \
        if constexpr (Form == kEpowWhole) {                                                                  \
            s = k / LANE_POWER(r2);                                                                          \
        } else if constexpr (Form == kEpowHalf) {                                                            \
            Lanes root = {};                                                                                 \
            for (int l = 0; l < 4; l++) root[l] = __builtin_sqrt(r2[l]);                                     \
            s = k / (LANE_POWER(r2) * root);                                                                 \
        } else {                                                                                             \
            for (int l = 0; l < 4; l++) s[l] = k * inverse_epow(r2[l]);                                      \
        }                                                                                                    \
    } while (0)

    // The terms of partners j .. j+3 on one bead (xi, yi, zi); `take` masks the lanes that count.
#define QX_BEAD_TERMS(xi, yi, zi, take_expr, gx, gy, gz, floored)                                            \
    Lanes gx, gy, gz;                                                                                        \
    do {                                                                                                     \
        Lanes dx = xi - xj, dy = yi - yj, dz = zi - zj;                                                      \
        Lanes raw = dx * dx + dy * dy + dz * dz;                                                             \
        Lanes r2 = raw;                                                                                      \
        if constexpr (floored) r2 = raw < floor2 ? floor2 : raw;                                            \
        Lanes s = {};                                                                                        \
        QX_SCALE_OF(r2, s);                                                                                  \
        LaneMask take = (take_expr);                                                                         \
        if constexpr (Cutoff) take &= (raw <= cut);                                                         \
        gx = (Lanes)((LaneMask)(dx * s) & take);                                                             \
        gy = (Lanes)((LaneMask)(dy * s) & take);                                                             \
        gz = (Lanes)((LaneMask)(dz * s) & take);                                                             \
    } while (0)

    // Partners j .. j+3 of beads a and b = a + 1 at once: one load of the partners and one update of
    // their sums (by the two terms' sum) for two pairs.
#define QX_PAIR_TERMS(take_a, take_b, floored)                                                               \
    do {                                                                                                     \
        const Lanes xj = *reinterpret_cast<const LooseLanes*>(xc + (j - co));                                \
        const Lanes yj = *reinterpret_cast<const LooseLanes*>(yc + (j - co));                                \
        const Lanes zj = *reinterpret_cast<const LooseLanes*>(zc + (j - co));                                \
        QX_BEAD_TERMS(xa, ya, za, take_a, gax, gay, gaz, floored);                                           \
        QX_BEAD_TERMS(xb, yb, zb, take_b, gbx, gby, gbz, floored);                                           \
        aax += gax, aay += gay, aaz += gaz;                                                                  \
        abx += gbx, aby += gby, abz += gbz;                                                                  \
        *reinterpret_cast<LooseLanes*>(cx + (j - co)) -= gax + gbx;                                          \
        *reinterpret_cast<LooseLanes*>(cy + (j - co)) -= gay + gby;                                          \
        *reinterpret_cast<LooseLanes*>(cz + (j - co)) -= gaz + gbz;                                          \
    } while (0)

    // The scale factor kelec / r2^epow of partners j .. j+3 on one bead, unfloored, stored at `out`.
#define QX_SCALE(xi, yi, zi, out)                                                                            \
    do {                                                                                                     \
        Lanes dx = xi - xj, dy = yi - yj, dz = zi - zj;                                                      \
        Lanes r2 = dx * dx + dy * dy + dz * dz;                                                              \
        Lanes s = {};                                                                                        \
        QX_SCALE_OF(r2, s);                                                                                  \
        *reinterpret_cast<Lanes*>(out) = s;                                                                  \
    } while (0)

    // The scale factors of partners j .. j+7 on one bead, stored at `out`; each lane as QX_BEAD_TERMS
    // computes it (the floor applied when `floored`).
#define QX_WIDE_SCALE(xi, yi, zi, out, floored)                                                              \
    do {                                                                                                     \
        Wide dx = xi - xj, dy = yi - yj, dz = zi - zj;                                                       \
        Wide r2 = dx * dx + dy * dy + dz * dz;                                                               \
        if constexpr (floored) r2 = r2 < wide_floor2 ? wide_floor2 : r2;                                     \
        Wide s = {};                                                                                         \
        if constexpr (Form == kEpowWhole) {                                                                  \
            s = k / LANE_POWER(r2);                                                                          \
        } else if constexpr (Form == kEpowHalf) {                                                            \
            Wide root = {};                                                                                  \
            for (int l = 0; l < 8; l++) root[l] = __builtin_sqrt(r2[l]);                                     \
            s = k / (LANE_POWER(r2) * root);                                                                 \
        } else {                                                                                             \
            for (int l = 0; l < 8; l++) s[l] = k * inverse_epow(r2[l]);                                      \
        }                                                                                                    \
        *reinterpret_cast<Wide*>(out) = s;                                                                   \
    } while (0)

#define QX_BROADCAST(v) Wide{v, v, v, v, v, v, v, v}
    // The partners j .. j+7 of a tile, as the wide loops read them.
#define QX_WIDE_PARTNERS(jj)                                                                                 \
    const Wide xj = *reinterpret_cast<const LooseWide*>(xc + ((jj) - co));                                   \
    const Wide yj = *reinterpret_cast<const LooseWide*>(yc + ((jj) - co));                                   \
    const Wide zj = *reinterpret_cast<const LooseWide*>(zc + ((jj) - co))
    // The terms of partners jj .. jj+7 on beads a and b from their scale factors sa_buf, sb_buf: into
    // the beads' wide sums and, by the two terms' sum, the partners' sums.
#define QX_WIDE_TERMS(jj, sa_buf, sb_buf)                                                                    \
    do {                                                                                                     \
        const Wide sa = *reinterpret_cast<const Wide*>(sa_buf + ((jj) - j0));                                \
        const Wide sb = *reinterpret_cast<const Wide*>(sb_buf + ((jj) - j0));                                \
        const Wide gax = (wxa - xj) * sa, gay = (wya - yj) * sa, gaz = (wza - zj) * sa;                      \
        const Wide gbx = (wxb - xj) * sb, gby = (wyb - yj) * sb, gbz = (wzb - zj) * sb;                      \
        wax += gax, way += gay, waz += gaz;                                                                  \
        wbx += gbx, wby += gby, wbz += gbz;                                                                  \
        *reinterpret_cast<LooseWide*>(cx + ((jj) - co)) -= gax + gbx;                                        \
        *reinterpret_cast<LooseWide*>(cy + ((jj) - co)) -= gay + gby;                                        \
        *reinterpret_cast<LooseWide*>(cz + ((jj) - co)) -= gaz + gbz;                                        \
    } while (0)
    // The scale factors of partners j_first .. j0+63 on beads (wx, wy, wz) a and b into sa_buf, sb_buf.
#define QX_WIDE_SCALES(floored, wxa_, wya_, wza_, wxb_, wyb_, wzb_, sa_buf, sb_buf)                          \
    for (int jj = j_first; jj < j0 + kTile; jj += 8) {                                                       \
        QX_WIDE_PARTNERS(jj);                                                                                \
        QX_WIDE_SCALE(wxa_, wya_, wza_, sa_buf + (jj - j0), floored);                                        \
        QX_WIDE_SCALE(wxb_, wyb_, wzb_, sb_buf + (jj - j0), floored);                                        \
    }
    // The terms of beads a and b with the scale factors of the next two beads c and d, interleaved so
    // that the divisions of c and d run beside a's and b's additions.
#define QX_WIDE_TERMS_AND_NEXT(floored)                                                                      \
    for (int jj = j_first; jj < j0 + kTile; jj += 8) {                                                       \
        QX_WIDE_PARTNERS(jj);                                                                                \
        QX_WIDE_SCALE(wxc, wyc, wzc, scales[next_set][0] + (jj - j0), floored);                              \
        QX_WIDE_SCALE(wxd, wyd, wzd, scales[next_set][1] + (jj - j0), floored);                              \
        QX_WIDE_TERMS(jj, scales[set][0], scales[set][1]);                                                   \
    }
    auto in_tile = [](int v, int j0, int j_end) { return v >= j0 && v < j_end; };
    // Two beads' scale factors over a tile: the pair being summed and the next one.
    alignas(64) double scales[2][2][kTile];
    for (int J = j_begin; J < j_end_tile; J++) {
        const int j0 = J * kTile, j_end = std::min(n, j0 + kTile);
        const bool diagonal = J == row;
        const bool floored = !far[J - j_begin];
        if constexpr (!Cutoff) {
            // Every pair of the tile in eight lanes, 64 partners at a time (a tile is whole in the
            // band copies, padded with zeros). The partners a bead must not meet (itself and the
            // beads before it in its own tile, its chain neighbours, the padding) get a scale
            // factor of zero, so their terms add nothing. The last bead of a row of odd count goes
            // with itself standing in as the second bead, whose factors are all zero.
            // A software pipeline over the row's pairs of beads: the scale factors of a pair are
            // ready before its terms, and are computed beside the terms of the pair before it, so
            // the divider and the adders work at once. (One pass per pair keeps each term's long
            // chain, up to the division, in flight before it can be added, and the processor
            // cannot look far enough ahead to overlap the pairs.) The floor of r2 is needed only
            // where the tile is not far.
            // In the row's own tile a bead's partners start after it: its chunks of eight from the
            // one holding the bead after it (a pair's scale factors cover the next pair's chunks).
            auto first_partner = [&](int a) { return diagonal ? j0 + ((a + 1 - j0) & ~7) : j0; };
            // Zero the scale factors (from j_first on) of the partners bead x must not meet.
            auto clear_unmet = [&](int x, bool lone, int j_first, double* sx) {
                const int from = j_first - j0;
                if (lone) {
                    for (int t = from; t < kTile; t++) sx[t] = 0.0;
                    return;
                }
                if (diagonal)
                    for (int t = from; t <= x - j0; t++) sx[t] = 0.0;
                for (int t = std::max(from, j_end - j0); t < kTile; t++) sx[t] = 0.0;
                const int nx = next[x], px = prev[x];
                if (in_tile(nx, j_first, j_end)) sx[nx - j0] = 0.0;
                if (in_tile(px, j_first, j_end)) sx[px - j0] = 0.0;
            };
            int set = 0;
            for (int a = i0; a < i_end; a += 2) {
                const bool pair = a + 1 < i_end;
                const int b = pair ? a + 1 : a;
                const int j_first = first_partner(a);
                const double pxa = xr[a - ro], pya = yr[a - ro], pza = zr[a - ro];
                const double pxb = xr[b - ro], pyb = yr[b - ro], pzb = zr[b - ro];
                const Wide wxa = QX_BROADCAST(pxa), wya = QX_BROADCAST(pya), wza = QX_BROADCAST(pza);
                const Wide wxb = QX_BROADCAST(pxb), wyb = QX_BROADCAST(pyb), wzb = QX_BROADCAST(pzb);
                if (a == i0) {
                    if (floored) {
                        QX_WIDE_SCALES(true, wxa, wya, wza, wxb, wyb, wzb, scales[set][0], scales[set][1])
                    } else {
                        QX_WIDE_SCALES(false, wxa, wya, wza, wxb, wyb, wzb, scales[set][0], scales[set][1])
                    }
                    clear_unmet(a, false, j_first, scales[set][0]);
                    clear_unmet(b, !pair, j_first, scales[set][1]);
                }
                Wide wax = {}, way = {}, waz = {}, wbx = {}, wby = {}, wbz = {};
                const int c = a + 2;
                if (c < i_end) {
                    const int next_set = set ^ 1;
                    const bool next_pair = c + 1 < i_end;
                    const int d = next_pair ? c + 1 : c;
                    const double pxc = xr[c - ro], pyc = yr[c - ro], pzc = zr[c - ro];
                    const double pxd = xr[d - ro], pyd = yr[d - ro], pzd = zr[d - ro];
                    const Wide wxc = QX_BROADCAST(pxc), wyc = QX_BROADCAST(pyc), wzc = QX_BROADCAST(pzc);
                    const Wide wxd = QX_BROADCAST(pxd), wyd = QX_BROADCAST(pyd), wzd = QX_BROADCAST(pzd);
                    if (floored) {
                        QX_WIDE_TERMS_AND_NEXT(true)
                    } else {
                        QX_WIDE_TERMS_AND_NEXT(false)
                    }
                    clear_unmet(c, false, first_partner(c), scales[next_set][0]);
                    clear_unmet(d, !next_pair, first_partner(c), scales[next_set][1]);
                    set = next_set;
                } else {
                    for (int jj = j_first; jj < j0 + kTile; jj += 8) {
                        QX_WIDE_PARTNERS(jj);
                        QX_WIDE_TERMS(jj, scales[set][0], scales[set][1]);
                    }
                }
                // Lanes l and l + 4 first, then the four as the four-lane loop adds them.
                const Lanes aax = low_half(wax) + high_half(wax), aay = low_half(way) + high_half(way);
                const Lanes aaz = low_half(waz) + high_half(waz);
                rx[a - ro] += (aax[0] + aax[1]) + (aax[2] + aax[3]);
                ry[a - ro] += (aay[0] + aay[1]) + (aay[2] + aay[3]);
                rz[a - ro] += (aaz[0] + aaz[1]) + (aaz[2] + aaz[3]);
                if (pair) {
                    const Lanes abx = low_half(wbx) + high_half(wbx), aby = low_half(wby) + high_half(wby);
                    const Lanes abz = low_half(wbz) + high_half(wbz);
                    rx[b - ro] += (abx[0] + abx[1]) + (abx[2] + abx[3]);
                    ry[b - ro] += (aby[0] + aby[1]) + (aby[2] + aby[3]);
                    rz[b - ro] += (abz[0] + abz[1]) + (abz[2] + abz[3]);
                }
            }
            continue;
        }
        for (int a = i0; a < i_end; a += 2) {
            // Bead b past the row's last bead (an odd count) stands at a with every lane masked.
            const bool pair = a + 1 < i_end;
            const int b = pair ? a + 1 : a;
            const double pxa = xr[a - ro], pya = yr[a - ro], pza = zr[a - ro];
            const double pxb = xr[b - ro], pyb = yr[b - ro], pzb = zr[b - ro];
            const Lanes xa = {pxa, pxa, pxa, pxa}, ya = {pya, pya, pya, pya}, za = {pza, pza, pza, pza};
            const Lanes xb = {pxb, pxb, pxb, pxb}, yb = {pyb, pyb, pyb, pyb}, zb = {pzb, pzb, pzb, pzb};
            Lanes aax = {}, aay = {}, aaz = {}, abx = {}, aby = {}, abz = {};
            const int na = next[a], pa = prev[a], nb = next[b], pb = prev[b];
            const int j_start = diagonal ? ((a + 1) & ~3) : j0;
            const bool masked = diagonal || j_end - j0 < kTile || !pair || in_tile(na, j0, j_end) ||
                                in_tile(pa, j0, j_end) || in_tile(nb, j0, j_end) || in_tile(pb, j0, j_end);
            int j = j_start;
            if (!masked && !floored) {
                for (; j < j_end; j += 4) QX_PAIR_TERMS(all, all, false);
            } else if (!masked) {
                for (; j < j_end; j += 4) QX_PAIR_TERMS(all, all, true);
            } else {
                const LaneMask lane_a = {a, a, a, a}, lane_na = {na, na, na, na}, lane_pa = {pa, pa, pa, pa};
                const LaneMask lane_b = {b, b, b, b}, lane_nb = {nb, nb, nb, nb}, lane_pb = {pb, pb, pb, pb};
                const LaneMask lane_end = {n, n, n, n};
                const LaneMask keep_b = pair ? all : LaneMask{0, 0, 0, 0};
                for (; j < j_end; j += 4) {
                    const LaneMask jv = step + (long long)j;
                    const LaneMask inside = jv < lane_end;
                    QX_PAIR_TERMS((jv > lane_a) & (jv != lane_na) & (jv != lane_pa) & inside,
                                  (jv > lane_b) & (jv != lane_nb) & (jv != lane_pb) & inside & keep_b, true);
                }
            }
            rx[a - ro] += (aax[0] + aax[1]) + (aax[2] + aax[3]);
            ry[a - ro] += (aay[0] + aay[1]) + (aay[2] + aay[3]);
            rz[a - ro] += (aaz[0] + aaz[1]) + (aaz[2] + aaz[3]);
            if (pair) {
                rx[b - ro] += (abx[0] + abx[1]) + (abx[2] + abx[3]);
                ry[b - ro] += (aby[0] + aby[1]) + (aby[2] + aby[3]);
                rz[b - ro] += (abz[0] + abz[1]) + (abz[2] + abz[3]);
            }
        }
    }
#undef QX_WIDE_TERMS_AND_NEXT
#undef QX_WIDE_SCALES
#undef QX_WIDE_TERMS
#undef QX_WIDE_PARTNERS
#undef QX_BROADCAST
#undef QX_BEAD_TERMS
#undef QX_PAIR_TERMS
#undef QX_SCALE
#undef QX_WIDE_SCALE
#undef QX_SCALE_OF
#undef LANE_POWER
}

// Block k: its arrays cleared, then its tiles row by row.
template <int Form, int K, bool Cutoff>
static void block_forces(const Job& job, int k) {
    const Layout& l = job.l;
    const Block& blk = scratch.blocks[k];
    const int bb = l.band_beads();
    const bool diagonal = blk.row_band == blk.col_band;
    double* rx = scratch.sums.data() + blk.sums;
    double* ry = rx + bb;
    double* rz = ry + bb;
    double* cx = diagonal ? rx : rz + bb;
    double* cy = diagonal ? ry : cx + bb;
    double* cz = diagonal ? rz : cy + bb;
    std::fill(rx, rx + (diagonal ? 3 : 6) * static_cast<long>(bb), 0.0);
    const int ro = blk.row_band * bb, co = blk.col_band * bb;
    const int row_first = blk.row_band * l.band, row_end = std::min(l.tiles, (blk.row_band + 1) * l.band);
    const int col_first = blk.col_band * l.band, col_end = std::min(l.tiles, (blk.col_band + 1) * l.band);
    thread_local std::vector<unsigned char> far;
    far.resize(static_cast<size_t>(col_end - col_first));
    for (int row = row_first; row < row_end; row++) {
        // A row of a large knot's block is a few milliseconds of pairs; a block may be minutes.
        if (parallel_job_stopped()) return;
        const int j_begin = diagonal ? row : col_first;
        for (int J = j_begin; J < col_end; J++) far[J - j_begin] = apart_beyond_floor(scratch.boxes[row], scratch.boxes[J]);
        row_forces<Form, K, Cutoff>(job, row, j_begin, col_end, scratch.x.data() + ro, scratch.y.data() + ro,
                                    scratch.z.data() + ro, rx, ry, rz, ro, scratch.x.data() + co,
                                    scratch.y.data() + co, scratch.z.data() + co, cx, cy, cz, co, far.data());
    }
}

// Band r's beads: every block's array for them, in block order: the column side of (0, r) ..
// (r-1, r), the diagonal block (r, r), the row side of (r, r+1) .. (r, M-1).
static void add_band_sums(const Layout& l, int r) {
    const int bb = l.band_beads();
    const int first = r * bb, end = std::min(l.n, first + bb);
    Vec3* force = knot.bead_forces;
    auto add = [&](const double* sx) {
        const double* sy = sx + bb;
        const double* sz = sy + bb;
        for (int b = first; b < end; b++) {
            force[b].x += sx[b - first];
            force[b].y += sy[b - first];
            force[b].z += sz[b - first];
        }
    };
    // Block (p, q) sits at p M - p (p - 1) / 2 + (q - p) in band order.
    auto index = [&](int p, int q) { return p * l.bands - p * (p - 1) / 2 + (q - p); };
    for (int p = 0; p < r; p++) add(scratch.sums.data() + scratch.blocks[index(p, r)].sums + 3L * bb);
    for (int q = r; q < l.bands; q++) add(scratch.sums.data() + scratch.blocks[index(r, q)].sums);
}

// A stopped pass adds nothing to the forces.
template <int Form, int K, bool Cutoff>
static bool repulsion_blocks(const Job& job) {
    const bool serial = job.l.n < kSerialBelow;
    auto block = [&job](int t) { block_forces<Form, K, Cutoff>(job, scratch.handout[t]); };
    if (!parallel_blocks_stoppable(job.l.blocks, block, "relaxation step", serial)) return false;
    auto sum = [&job](int r) { add_band_sums(job.l, r); };
    if (serial)
        for (int r = 0; r < job.l.bands; r++) sum(r);
    else
        parallel_blocks(job.l.bands, sum);
    return true;
}

template <bool Cutoff>
static bool repulsion(double cut2) {
    const int n = knot.bead_count;
    if (n < 2) return true;
    motion_written();
    const Layout l = layout_for(n);
    cut_blocks(l);
    copy_positions(l);
    const Job job{l, kelec, cut2};
    int whole = 0;
    bool whole_pass = true;
    switch (epow_form(&whole)) {
        case kEpowWhole:
            switch (whole) {
                case 1: whole_pass = repulsion_blocks<kEpowWhole, 1, Cutoff>(job); break;
                case 2: whole_pass = repulsion_blocks<kEpowWhole, 2, Cutoff>(job); break;
                case 3: whole_pass = repulsion_blocks<kEpowWhole, 3, Cutoff>(job); break;
                case 4: whole_pass = repulsion_blocks<kEpowWhole, 4, Cutoff>(job); break;
                default: whole_pass = repulsion_blocks<kEpowGeneral, 0, Cutoff>(job); break;
            }
            break;
        case kEpowHalf:
            switch (whole) {
                case 0: whole_pass = repulsion_blocks<kEpowHalf, 0, Cutoff>(job); break;
                case 1: whole_pass = repulsion_blocks<kEpowHalf, 1, Cutoff>(job); break;
                case 2: whole_pass = repulsion_blocks<kEpowHalf, 2, Cutoff>(job); break;
                case 3: whole_pass = repulsion_blocks<kEpowHalf, 3, Cutoff>(job); break;
                default: whole_pass = repulsion_blocks<kEpowGeneral, 0, Cutoff>(job); break;
            }
            break;
        default: whole_pass = repulsion_blocks<kEpowGeneral, 0, Cutoff>(job); break;
    }
    if (!whole_pass) return false;
    // The last pair of the plain loop, for the verbose-7 trace.
    for (int i = n - 2; i >= 0; i--) {
        int j = n - 1;
        while (j > i && (j == knot.next_bead[i] || j == knot.prev_bead[i])) j--;
        if (j > i) {
            electric_pair_force(i, j, last_term_force);
            break;
        }
    }
    return true;
}

bool electrostatic_repulsion() { return repulsion<false>(0.0); }

bool electrostatic_repulsion_within_cutoff() { return repulsion<true>(params.aelmag * params.aelmag); }
