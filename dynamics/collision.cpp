// The collision test: a bead may move only when its segments keep at least `close` from every
// segment they must avoid. Owns the segment box cache the relaxation step scans; never moves a bead.
//
// Why this keeps the knot type: moving bead b from o to p (|p - o| <= max-dr) sweeps its segment
// to a neighbour n across the triangle (n, o, p). Every point of that triangle lies within
// |p - o| / 2 of the old segment n-o or the new one n-p, so a segment that stays `close` away from
// both cannot cross the triangle while max-dr < 2 close. Beads move one at a time, each tested
// against the already moved ones, so the argument holds move by move from a safe position.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/parallel.h"
#include "core/parameters.h"
#include "dynamics/collision_cache.h"
#include "dynamics/relax.h"
#include "core/segment_distance.h"
#include "model/knot_arrays.h"

int self_avoid_flags[6] = {1, 1, 1, 1, 1, 1};
int block_pairs_up_to = 32768;

// A NaN compares false with everything, so a box or distance test would let it pass: a point
// that is not finite is never clear of anything.
static inline bool finite_point(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Segment j runs from bead j to next[j]; the last bead of an open component starts none.
static inline bool starts_segment(int j, const ComponentRecord& c) { return c.closed || j != c.last_bead; }

// The segments a move of bead b towards neighbour n must not approach: those sharing b or n are
// the moving segment's own neighbours and are skipped.
static inline bool shares_moving_bead(int j, int nj, int b, int n) { return j == b || j == n || nj == b || nj == n; }

// The box of segment p-q grown by `grow` on every side.
struct TestBox {
    double lox, hix, loy, hiy, loz, hiz;
    TestBox(const Vec3& p, const Vec3& q, double grow)
        : lox(std::min(p.x, q.x) - grow), hix(std::max(p.x, q.x) + grow), loy(std::min(p.y, q.y) - grow),
          hiy(std::max(p.y, q.y) + grow), loz(std::min(p.z, q.z) - grow), hiz(std::max(p.z, q.z) + grow) {}
    // Whether segment a-e lies wholly outside along some axis.
    bool misses(const Vec3& a, const Vec3& e) const {
        return std::min(a.x, e.x) > hix || std::max(a.x, e.x) < lox || std::min(a.y, e.y) > hiy ||
               std::max(a.y, e.y) < loy || std::min(a.z, e.z) > hiz || std::max(a.z, e.z) < loz;
    }
};

int move_keeps_clearance(const Vec3& p, int b, int n, int component) {
    const double close = params.close;
    if (!(close > 0)) return 1;
    const double close2 = close * close;
    const Vec3 q = knot.bead_positions[n];
    if (!finite_point(p) || !finite_point(q)) return 0;
    const TestBox box(p, q, close);
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        bool own = (c == component);
        if (own && !self_avoid_flags[c % 6]) continue;
        for (int j = rec.first_bead; j <= rec.last_bead; j++) {
            if (!starts_segment(j, rec)) continue;
            int nj = next[j];
            if (own && shares_moving_bead(j, nj, b, n)) continue;
            const Vec3& a = pos[j];
            const Vec3& e = pos[nj];
            if (box.misses(a, e)) continue;
            if (!(segment_distance_squared(p, q, a, e) >= close2)) return 0;
        }
    }
    return 1;
}

// ---- The cache the step uses: segment boxes and boxes of blocks of kBlock consecutive segments.
// Consecutive beads lie close together, so a block box is small and most blocks are rejected with
// six comparisons. Blocks only grow during a step (a moved segment's box is merged in), so the
// cache stays conservative: it may offer extra candidates but never hides one.
//
// Above them a grid of cubic cells of side h (the largest segment box side, max-dr and 2 close) lists
// every segment under each cell its box meets, hashed into buckets. A moving segment's box,
// grown by close, meets at most a few cells, so a test looks at the segments near it instead of
// every block. A moved segment is listed again under the cells of its new box and never taken off
// the old ones, so the grid too only offers extra candidates. The test's answer is whether any
// candidate is too close, which does not depend on which superset of the near segments is
// searched or in what order; segments spanning many cells, and boxes that are not finite, go to
// the block scan so that the grid never has to list them.

namespace {
constexpr int kBlock = 16;
struct Boxes {
    std::vector<double> lox, hix, loy, hiy, loz, hiz;
    void resize(size_t n) {
        for (auto* v : {&lox, &hix, &loy, &hiy, &loz, &hiz})
            if (v->size() < n) v->resize(n);
    }
};
Boxes segment_boxes, block_boxes;

// Whether box k of `boxes` lies wholly outside [lox, hix] x [loy, hiy] x [loz, hiz] along some axis.
inline bool boxes_apart(const Boxes& boxes, int k, double lox, double hix, double loy, double hiy, double loz,
                        double hiz) {
    return boxes.lox[k] > hix || boxes.hix[k] < lox || boxes.loy[k] > hiy || boxes.hiy[k] < loy ||
           boxes.loz[k] > hiz || boxes.hiz[k] < loz;
}

// The boxes of kBlock consecutive entries from `first` that meet [lox, hix] x [loy, hiy] x
// [loz, hiz] by boxes_apart's test (ordered comparisons, so a NaN keeps a box), as bit i for entry
// first + i: the screening tests a block's boxes at once. The arrays are padded to whole blocks;
// the caller masks the lanes past the end. The compiler does not vectorise the plain loop at this
// optimisation level, so the comparisons are written for each vector width, chosen once.
struct ScanBox {
    double lox, hix, loy, hiy, loz, hiz;
};
static unsigned meeting_boxes_plain(const Boxes& boxes, int first, const ScanBox& t) {
    unsigned mask = 0;
    for (int i = 0; i < kBlock; i++)
        if (!boxes_apart(boxes, first + i, t.lox, t.hix, t.loy, t.hiy, t.loz, t.hiz)) mask |= 1u << i;
    return mask;
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx512f"))) static unsigned meeting_boxes_avx512(const Boxes& boxes, int first, const ScanBox& t) {
    const __m512d tlx = _mm512_set1_pd(t.lox), thx = _mm512_set1_pd(t.hix), tly = _mm512_set1_pd(t.loy),
                  thy = _mm512_set1_pd(t.hiy), tlz = _mm512_set1_pd(t.loz), thz = _mm512_set1_pd(t.hiz);
    unsigned mask = 0;
    for (int i = 0; i < kBlock; i += 8) {
        const int k = first + i;
        __mmask8 apart = _mm512_cmp_pd_mask(_mm512_loadu_pd(&boxes.lox[k]), thx, _CMP_GT_OQ);
        apart |= _mm512_cmp_pd_mask(_mm512_loadu_pd(&boxes.hix[k]), tlx, _CMP_LT_OQ);
        apart |= _mm512_cmp_pd_mask(_mm512_loadu_pd(&boxes.loy[k]), thy, _CMP_GT_OQ);
        apart |= _mm512_cmp_pd_mask(_mm512_loadu_pd(&boxes.hiy[k]), tly, _CMP_LT_OQ);
        apart |= _mm512_cmp_pd_mask(_mm512_loadu_pd(&boxes.loz[k]), thz, _CMP_GT_OQ);
        apart |= _mm512_cmp_pd_mask(_mm512_loadu_pd(&boxes.hiz[k]), tlz, _CMP_LT_OQ);
        mask |= static_cast<unsigned>(static_cast<unsigned char>(~apart)) << i;
    }
    return mask;
}
__attribute__((target("avx2"))) static unsigned meeting_boxes_avx2(const Boxes& boxes, int first, const ScanBox& t) {
    const __m256d tlx = _mm256_set1_pd(t.lox), thx = _mm256_set1_pd(t.hix), tly = _mm256_set1_pd(t.loy),
                  thy = _mm256_set1_pd(t.hiy), tlz = _mm256_set1_pd(t.loz), thz = _mm256_set1_pd(t.hiz);
    unsigned mask = 0;
    for (int i = 0; i < kBlock; i += 4) {
        const int k = first + i;
        __m256d apart = _mm256_cmp_pd(_mm256_loadu_pd(&boxes.lox[k]), thx, _CMP_GT_OQ);
        apart = _mm256_or_pd(apart, _mm256_cmp_pd(_mm256_loadu_pd(&boxes.hix[k]), tlx, _CMP_LT_OQ));
        apart = _mm256_or_pd(apart, _mm256_cmp_pd(_mm256_loadu_pd(&boxes.loy[k]), thy, _CMP_GT_OQ));
        apart = _mm256_or_pd(apart, _mm256_cmp_pd(_mm256_loadu_pd(&boxes.hiy[k]), tly, _CMP_LT_OQ));
        apart = _mm256_or_pd(apart, _mm256_cmp_pd(_mm256_loadu_pd(&boxes.loz[k]), thz, _CMP_GT_OQ));
        apart = _mm256_or_pd(apart, _mm256_cmp_pd(_mm256_loadu_pd(&boxes.hiz[k]), tlz, _CMP_LT_OQ));
        mask |= static_cast<unsigned>(~_mm256_movemask_pd(apart) & 0xf) << i;
    }
    return mask;
}
#endif
static int widest_box_scan() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();  // this runs among the static initialisers
    if (__builtin_cpu_supports("avx512f")) return 8;
    if (__builtin_cpu_supports("avx2")) return 4;
#endif
    return 1;
}
inline unsigned meeting_boxes(const Boxes& boxes, int first, const ScanBox& t) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (box_scan_lanes == 8) return meeting_boxes_avx512(boxes, first, t);
    if (box_scan_lanes == 4) return meeting_boxes_avx2(boxes, first, t);
#endif
    return meeting_boxes_plain(boxes, first, t);
}

// The lanes of block k that hold entries below `count`.
inline unsigned lanes_below(int k, int count) {
    const int left = count - k * kBlock;
    return left >= kBlock ? (1u << kBlock) - 1 : (left > 0 ? (1u << left) - 1 : 0u);
}

std::vector<int> component_of;
int cached_beads = 0;
int cached_blocks = 0;

constexpr int kMostCellsPerSide = 4; // a box meeting more cells than this along an axis is oversized
struct Grid {
    double cell = 1.0;  // h
    double inverse = 1.0;
    bool usable = false;
    uint64_t mask = 0;
    std::vector<int> head;   // per bucket: the latest entry, or -1
    std::vector<int> entry;  // the segment of each entry
    std::vector<int> link;   // the entry listed before it in the same bucket, or -1
    std::vector<int> oversized; // segments every test scans
    std::vector<unsigned> seen; // per segment: the test that last looked at it
    unsigned test = 0;
};
Grid grid;
} // namespace

int box_scan_lanes = widest_box_scan();

static inline uint64_t bucket_of(int64_t ix, int64_t iy, int64_t iz) {
    uint64_t h = static_cast<uint64_t>(ix) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(iy) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(iz) * 0x165667B19E3779F9ull;
    return (h ^ (h >> 29)) & grid.mask;
}

// The cell range of [lo, hi] along one axis; false when it is not finite or spans too many cells.
static inline bool cell_range(double lo, double hi, int64_t& first, int64_t& last) {
    double a = lo * grid.inverse, b = hi * grid.inverse;
    if (!(a >= -1e15 && b <= 1e15 && a <= b)) return false;
    first = static_cast<int64_t>(a);
    first -= a < static_cast<double>(first);
    last = static_cast<int64_t>(b);
    last -= b < static_cast<double>(last);
    return last - first < kMostCellsPerSide;
}

// Lists segment j under every cell its current box meets, or among the oversized ones.
static void grid_insert(int j) {
    int64_t x0, x1, y0, y1, z0, z1;
    if (!cell_range(segment_boxes.lox[j], segment_boxes.hix[j], x0, x1) ||
        !cell_range(segment_boxes.loy[j], segment_boxes.hiy[j], y0, y1) ||
        !cell_range(segment_boxes.loz[j], segment_boxes.hiz[j], z0, z1)) {
        grid.oversized.push_back(j);
        return;
    }
    for (int64_t ix = x0; ix <= x1; ix++)
        for (int64_t iy = y0; iy <= y1; iy++)
            for (int64_t iz = z0; iz <= z1; iz++) {
                uint64_t k = bucket_of(ix, iy, iz);
                int e = static_cast<int>(grid.entry.size());
                grid.entry.push_back(j);
                grid.link.push_back(grid.head[k]);
                grid.head[k] = e;
            }
}

// `side` is the largest segment box side.
static void build_grid(double side) {
    const int n = cached_beads;
    grid.usable = false;
    const double close = params.close;
    if (!(close > 0) || n == 0) return;
    // A test box spans a segment moved by up to max-dr, grown by close on each side: with this
    // side it meets at most two cells along each axis.
    grid.cell = side + std::max(params.max_dr, 0.0) + 2 * close;
    if (!(grid.cell > 0) || !(grid.cell < std::numeric_limits<double>::infinity())) return;
    grid.inverse = 1.0 / grid.cell;
    size_t buckets = 1024;
    while (buckets < 2 * static_cast<size_t>(n)) buckets *= 2;
    grid.mask = buckets - 1;
    grid.head.assign(buckets, -1);
    grid.entry.clear();
    grid.link.clear();
    grid.oversized.clear();
    // Room for every segment in eight cells, and for the moves of a step, without reallocating.
    grid.entry.reserve(24 * static_cast<size_t>(n));
    grid.link.reserve(24 * static_cast<size_t>(n));
    if (grid.seen.size() < static_cast<size_t>(n)) grid.seen.assign(n, 0);
    for (int j = 0; j < n; j++)
        if (segment_boxes.lox[j] <= segment_boxes.hix[j]) grid_insert(j);
    grid.usable = true;
}

static inline void set_segment_box(int j) {
    const Vec3& a = knot.bead_positions[j];
    const Vec3& e = knot.bead_positions[knot.next_bead[j]];
    segment_boxes.lox[j] = std::min(a.x, e.x);
    segment_boxes.hix[j] = std::max(a.x, e.x);
    segment_boxes.loy[j] = std::min(a.y, e.y);
    segment_boxes.hiy[j] = std::max(a.y, e.y);
    segment_boxes.loz[j] = std::min(a.z, e.z);
    segment_boxes.hiz[j] = std::max(a.z, e.z);
}

static inline void merge_into_block(int j) {
    int k = j / kBlock;
    block_boxes.lox[k] = std::min(block_boxes.lox[k], segment_boxes.lox[j]);
    block_boxes.hix[k] = std::max(block_boxes.hix[k], segment_boxes.hix[j]);
    block_boxes.loy[k] = std::min(block_boxes.loy[k], segment_boxes.loy[j]);
    block_boxes.hiy[k] = std::max(block_boxes.hiy[k], segment_boxes.hiy[j]);
    block_boxes.loz[k] = std::min(block_boxes.loz[k], segment_boxes.loz[j]);
    block_boxes.hiz[k] = std::max(block_boxes.hiz[k], segment_boxes.hiz[j]);
}

// Beads per block of the parallel build: whole box blocks, so that no two blocks write one box.
constexpr int kBuildBlock = 16 * kBlock;
static std::vector<double> build_sides; // per build block: its largest segment box side

static double largest_box_side = 0;

// The boxes only; the grid waits for ensure_collision_grid().
void build_collision_boxes() {
    const int n = knot.bead_count;
    grid.usable = false;
    const double inf = std::numeric_limits<double>::infinity();
    cached_beads = n;
    cached_blocks = (n + kBlock - 1) / kBlock;
    // Whole blocks of boxes, for the screening's block-at-once tests.
    segment_boxes.resize(static_cast<size_t>(cached_blocks) * kBlock);
    block_boxes.resize(static_cast<size_t>((cached_blocks + kBlock - 1) / kBlock) * kBlock);
    if (component_of.size() < static_cast<size_t>(n)) component_of.resize(n);
    std::fill(component_of.begin(), component_of.begin() + n, -1);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        for (int j = rec.first_bead; j <= rec.last_bead && j < n; j++) component_of[j] = c;
    }
    const int blocks = (n + kBuildBlock - 1) / kBuildBlock;
    build_sides.assign(blocks, 0.0);
    // The boxes are written by the threads that read them in the screening, and in parallel: one
    // thread writing them all waits on each cache line the others hold.
    auto block = [&](int t) {
        const int first = t * kBuildBlock, end = std::min(n, first + kBuildBlock);
        for (int k = first / kBlock; k * kBlock < end; k++) {
            block_boxes.lox[k] = block_boxes.loy[k] = block_boxes.loz[k] = inf;
            block_boxes.hix[k] = block_boxes.hiy[k] = block_boxes.hiz[k] = -inf;
        }
        double side = 0;
        for (int j = first; j < end; j++) {
            const int c = component_of[j];
            if (c >= 0 && starts_segment(j, knot.component_table[c])) {
                set_segment_box(j);
                merge_into_block(j);
                double w = std::max({segment_boxes.hix[j] - segment_boxes.lox[j], segment_boxes.hiy[j] - segment_boxes.loy[j],
                                     segment_boxes.hiz[j] - segment_boxes.loz[j]});
                if (w > side && w < inf) side = w;
            } else {
                // An empty box for a bead that starts no segment (and any bead outside all components).
                segment_boxes.lox[j] = segment_boxes.loy[j] = segment_boxes.loz[j] = inf;
                segment_boxes.hix[j] = segment_boxes.hiy[j] = segment_boxes.hiz[j] = -inf;
            }
        }
        build_sides[t] = side;
    };
    if (n < 1024)
        for (int t = 0; t < blocks; t++) block(t);
    else
        parallel_blocks(blocks, block);
    largest_box_side = 0;
    for (double w : build_sides) largest_box_side = std::max(largest_box_side, w);
}

void ensure_collision_grid() {
    if (!grid.usable) build_grid(largest_box_side);
}

void build_collision_cache() {
    build_collision_boxes();
    build_grid(largest_box_side);
}

void collision_cache_bead_moved(int b) {
    int c = component_of[b];
    if (c < 0) return;
    const ComponentRecord& rec = knot.component_table[c];
    if (starts_segment(b, rec)) {
        set_segment_box(b);
        merge_into_block(b);
        if (grid.usable) grid_insert(b);
    }
    int pb = knot.prev_bead[b];
    if (starts_segment(pb, rec)) {
        set_segment_box(pb);
        merge_into_block(pb);
        if (grid.usable) grid_insert(pb);
    }
}

// Whether one of the segments next along the chain from the moving segment p-n (those starting
// two beads on from n or from b either way) is too close, by the full test's box and distance, so
// that a failure found here is one the full scan finds too. Where the beads lie closer than
// `close` these fail nearly every test, which then costs four distances instead of a scan of the
// crowded cells around it.
static bool chain_neighbour_too_close(const Vec3& p, const Vec3& q, int b, int n, int component,
                                      const TestBox& box, double close2) {
    if (!self_avoid_flags[component % 6]) return false;
    const ComponentRecord& rec = knot.component_table[component];
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    const int* prev = knot.prev_bead;
    const int starts[4] = {next[n], prev[prev[n]], next[b], prev[prev[b]]};
    for (int j : starts) {
        if (j < rec.first_bead || j > rec.last_bead || !starts_segment(j, rec)) continue;
        const int nj = next[j];
        if (shares_moving_bead(j, nj, b, n)) continue;
        const Vec3& a = pos[j];
        const Vec3& e = pos[nj];
        if (box.misses(a, e)) continue;
        if (!(segment_distance_squared(p, q, a, e) >= close2)) return true;
    }
    return false;
}

int move_keeps_clearance_cached(const Vec3& p, int b, int n, int component) {
    const double close = params.close;
    if (!(close > 0)) return 1;
    const double close2 = close * close;
    const Vec3 q = knot.bead_positions[n];
    if (!finite_point(p) || !finite_point(q)) return 0;
    const TestBox box(p, q, close);
    if (chain_neighbour_too_close(p, q, b, n, component, box, close2)) return 0;
    const double lox = box.lox, hix = box.hix, loy = box.loy, hiy = box.hiy, loz = box.loz, hiz = box.hiz;
    const bool own_tested = self_avoid_flags[component % 6] != 0;
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    int64_t x0, x1, y0, y1, z0, z1;
    if (grid.usable && cell_range(lox, hix, x0, x1) && cell_range(loy, hiy, y0, y1) &&
        cell_range(loz, hiz, z0, z1)) {
        // One candidate: its box against the test box, then the distance.
        auto too_close = [&](int j) {
            if (segment_boxes.lox[j] > hix || segment_boxes.hix[j] < lox || segment_boxes.loy[j] > hiy ||
                segment_boxes.hiy[j] < loy || segment_boxes.loz[j] > hiz || segment_boxes.hiz[j] < loz)
                return false;
            int nj = next[j];
            if (component_of[j] == component && (!own_tested || shares_moving_bead(j, nj, b, n))) return false;
            return segment_distance_squared(p, q, pos[j], pos[nj]) < close2;
        };
        unsigned stamp = ++grid.test;
        if (stamp == 0) { // the counter wrapped: no segment may look seen
            std::fill(grid.seen.begin(), grid.seen.end(), 0u);
            stamp = grid.test = 1;
        }
        unsigned* seen = grid.seen.data();
        for (int64_t ix = x0; ix <= x1; ix++)
            for (int64_t iy = y0; iy <= y1; iy++)
                for (int64_t iz = z0; iz <= z1; iz++)
                    for (int e = grid.head[bucket_of(ix, iy, iz)]; e >= 0; e = grid.link[e]) {
                        int j = grid.entry[e];
                        if (seen[j] == stamp) continue;
                        seen[j] = stamp;
                        if (too_close(j)) return 0;
                    }
        for (int j : grid.oversized)
            if (too_close(j)) return 0;
        return 1;
    }
    const double* __restrict blx = block_boxes.lox.data();
    const double* __restrict bhx = block_boxes.hix.data();
    const double* __restrict bly = block_boxes.loy.data();
    const double* __restrict bhy = block_boxes.hiy.data();
    const double* __restrict blz = block_boxes.loz.data();
    const double* __restrict bhz = block_boxes.hiz.data();
    const double* __restrict slx = segment_boxes.lox.data();
    const double* __restrict shx = segment_boxes.hix.data();
    const double* __restrict sly = segment_boxes.loy.data();
    const double* __restrict shy = segment_boxes.hiy.data();
    const double* __restrict slz = segment_boxes.loz.data();
    const double* __restrict shz = segment_boxes.hiz.data();
    const int nb = cached_beads;
    for (int k = 0; k < cached_blocks; k++) {
        if (blx[k] > hix || bhx[k] < lox || bly[k] > hiy || bhy[k] < loy || blz[k] > hiz || bhz[k] < loz) continue;
        const int end = std::min(nb, (k + 1) * kBlock);
        for (int j = k * kBlock; j < end; j++) {
            if (slx[j] > hix || shx[j] < lox || sly[j] > hiy || shy[j] < loy || slz[j] > hiz || shz[j] < loz)
                continue;
            int nj = next[j];
            if (component_of[j] == component) {
                if (!own_tested || shares_moving_bead(j, nj, b, n)) continue;
            }
            if (!(segment_distance_squared(p, q, pos[j], pos[nj]) >= close2)) return 0;
        }
    }
    return 1;
}

// Each bead against the segments it starts and ends: open ends on their one side only.
int position_is_safe() {
    if (!knot_values_finite()) return 0;
    build_collision_cache();
    const Vec3* pos = knot.bead_positions;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        int first = rec.first_bead, last = rec.last_bead;
        if (!rec.closed) {
            if (!move_keeps_clearance_cached(pos[first], first, knot.next_bead[first], c)) return 0;
            if (!move_keeps_clearance_cached(pos[last], last, knot.prev_bead[last], c)) return 0;
            for (int b = first + 1; b < last; b++) {
                if (!move_keeps_clearance_cached(pos[b], b, knot.next_bead[b], c)) return 0;
                if (!move_keeps_clearance_cached(pos[b], b, knot.prev_bead[b], c)) return 0;
            }
        } else {
            for (int b = first; b <= last; b++) {
                if (!move_keeps_clearance_cached(pos[b], b, knot.next_bead[b], c)) return 0;
                if (!move_keeps_clearance_cached(pos[b], b, knot.prev_bead[b], c)) return 0;
            }
        }
    }
    return 1;
}

// ---- The certain clearances before a step (read-only, so any number of threads may ask at once).
//
// A test that is not certain gets the list of the segments that could fail it: those within
// reach_close of its segment now. No other segment can come within close during the step, so
// testing the listed ones with the positions at the move gives the answer of testing every
// segment, and the moves need no cache of their own.

namespace {
constexpr int kScreenBlock = 32;    // beads per block of the screening job: small, for an even share
// Segments remembered per query (in a small hash table of twice as many slots) so that repeats in
// the grid's cells cost no distance.
constexpr int kMostTested = 128;
constexpr int kTestedSlots = 2 * kMostTested;
// Beyond this many listed segments a test is left to the moves, against the grid kept up to date.
// Such a test lies where beads crowd closer than reach_close, mostly closer than `close`, so that
// its chain neighbours fail it at once; listing them all cost time and memory growing with the
// crowding, a third power of the bead count along a refined knot.
constexpr int kMostListed = 64;
struct NearLists {
    std::vector<std::vector<int>> block; // per block of beads: the listed segments of its tests
    std::vector<int> begin, end;         // per test (2 b + side): its range in its block's list
    std::vector<unsigned char> deferred; // per screening block: some test of it was left to the moves
    bool any_deferred = false;
    bool valid = false;
};
NearLists near_lists;
} // namespace

enum NearResult { kNoneNear, kSomeNear, kTooManyNear };

// Whether more than kMostListed segments along the chain on either side of the test segment b-n
// are near (by `near`), walking each way from it until one is not. Where the beads crowd closer
// than reach_close the grid's cells around a test hold hundreds of segments, mostly these: the
// scan would find them too, so the answer (too many to list) is the scan's own, for a few dozen
// distances instead of the scan. A component too short for the two walks to stay apart is not
// walked, nor one whose own segments the test skips.
template <class Near>
static bool chain_crowds_test(int b, int n, int component, bool own_tested, Near near) {
    const ComponentRecord& rec = knot.component_table[component];
    if (!own_tested || rec.last_bead - rec.first_bead < 2 * (kMostListed + 4)) return false;
    const int* next = knot.next_bead;
    const int* prev = knot.prev_bead;
    const bool n_is_next = next[b] == n;
    // On from the end whose next bead is not the other (its own segment shares it), and back from
    // the other end (the segment before it shares it too).
    const int on = next[n_is_next ? n : b], back = prev[prev[n_is_next ? b : n]];
    // Neither walk passes half the limit unless the segment just past that half is near: where it
    // is near on neither side (a chain less crowded) the scan alone answers.
    constexpr int kHalf = kMostListed / 2 + 1;
    auto near_after = [&](int j, const int* link) {
        for (int steps = 1; steps < kHalf && j >= rec.first_bead && j <= rec.last_bead; steps++) j = link[j];
        return j >= rec.first_bead && j <= rec.last_bead && near(j);
    };
    if (!near_after(on, next) && !near_after(back, prev)) return false;
    int count = 0;
    for (int j = on, steps = 0; steps <= kMostListed; j = next[j], steps++) {
        if (j < rec.first_bead || j > rec.last_bead || !near(j)) break;
        if (++count > kMostListed) return true;
    }
    for (int j = back, steps = 0; steps <= kMostListed; j = prev[j], steps++) {
        if (j < rec.first_bead || j > rec.last_bead || !near(j)) break;
        if (++count > kMostListed) return true;
        if (!rec.closed && j == rec.first_bead) break;
    }
    return false;
}

// Appends to `out` every segment that segment b-n must avoid and that comes within reach_close
// of it now (once each). The candidates are the grid's cells under the test box, or the segments
// of the blocks `near` (every block when it is null). More than kMostListed of them: none is
// kept, and the search stops.
static NearResult list_near(int b, int n, int component, double reach_close, std::vector<int>& out,
                      const std::vector<int>* near) {
    const double close2 = reach_close * reach_close;
    const Vec3 p = knot.bead_positions[b];
    const Vec3 q = knot.bead_positions[n];
    const double lox = std::min(p.x, q.x) - reach_close, hix = std::max(p.x, q.x) + reach_close;
    const double loy = std::min(p.y, q.y) - reach_close, hiy = std::max(p.y, q.y) + reach_close;
    const double loz = std::min(p.z, q.z) - reach_close, hiz = std::max(p.z, q.z) + reach_close;
    const bool own_tested = self_avoid_flags[component % 6] != 0;
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    const size_t first = out.size();
    // The slots hold the segments tested under this query's stamp; others are empty.
    struct TestedSlot {
        int segment;
        unsigned stamp;
    };
    thread_local TestedSlot tested[kTestedSlots] = {};
    thread_local unsigned query = 0;
    if (++query == 0) { // the stamp wrapped: no slot may look taken
        for (TestedSlot& t : tested) t.stamp = 0;
        query = 1;
    }
    int tested_count = 0;
    // A segment that may come within reach_close and is not one to skip.
    auto candidate = [&](int j) {
        return !boxes_apart(segment_boxes, j, lox, hix, loy, hiy, loz, hiz) &&
               !(component_of[j] == component && (!own_tested || shares_moving_bead(j, next[j], b, n)));
    };
    bool too_many = false;
    auto take_if_near = [&](int j) {
        if (!(segment_distance_squared(p, q, pos[j], pos[next[j]]) >= close2)) {
            out.push_back(j);
            too_many = out.size() - first > static_cast<size_t>(kMostListed);
        }
    };
    // The grid lists a segment under several cells: the ones tested are remembered.
    auto consider = [&](int j) {
        if (!candidate(j)) return;
        unsigned slot = (static_cast<unsigned>(j) * 0x9E3779B1u) >> 24;  // 8 bits: kTestedSlots
        for (; tested[slot].stamp == query; slot = (slot + 1) % kTestedSlots)
            if (tested[slot].segment == j) return;
        if (tested_count < kMostTested) {
            tested[slot] = TestedSlot{j, query};
            tested_count++;
        } else {
            for (size_t k = first; k < out.size(); k++)
                if (out[k] == j) return;
        }
        take_if_near(j);
    };
    int64_t x0, x1, y0, y1, z0, z1;
    if (near) {
        for (int k : *near) {
            if (too_many) break;
            if (boxes_apart(block_boxes, k, lox, hix, loy, hiy, loz, hiz)) continue;
            // A block's segments are met once each, so they need no memory of the ones tested: those
            // whose boxes meet the test box, in order, by candidate()'s tests.
            unsigned hits = meeting_boxes(segment_boxes, k * kBlock, ScanBox{lox, hix, loy, hiy, loz, hiz}) &
                            lanes_below(k, cached_beads);
            for (; hits; hits &= hits - 1) {
                const int j = k * kBlock + __builtin_ctz(hits);
                if (!(component_of[j] == component && (!own_tested || shares_moving_bead(j, next[j], b, n))))
                    take_if_near(j);
            }
        }
    } else if (grid.usable && cell_range(lox, hix, x0, x1) && cell_range(loy, hiy, y0, y1) &&
               cell_range(loz, hiz, z0, z1)) {
        if (chain_crowds_test(b, n, component, own_tested, [&](int j) {
                return candidate(j) && !(segment_distance_squared(p, q, pos[j], pos[next[j]]) >= close2);
            }))
            return kTooManyNear;
        for (int64_t ix = x0; ix <= x1; ix++)
            for (int64_t iy = y0; iy <= y1; iy++)
                for (int64_t iz = z0; iz <= z1; iz++)
                    for (int e = grid.head[bucket_of(ix, iy, iz)]; e >= 0 && !too_many; e = grid.link[e])
                        consider(grid.entry[e]);
        for (int j : grid.oversized) consider(j);
    } else {
        for (int k = 0; k < cached_blocks && !too_many; k++) {
            if (boxes_apart(block_boxes, k, lox, hix, loy, hiy, loz, hiz)) continue;
            const int end = std::min(cached_beads, (k + 1) * kBlock);
            for (int j = k * kBlock; j < end; j++) consider(j);
        }
    }
    if (too_many) {
        out.resize(first);
        return kTooManyNear;
    }
    return out.size() == first ? kNoneNear : kSomeNear;
}

bool mark_certain_clearances(double reach, std::vector<unsigned char>& certain) {
    near_lists.valid = false;
    const int n = knot.bead_count;
    const double close = params.close;
    if (!(close > 0) || !(reach >= 0) || !std::isfinite(reach) || n != cached_beads) return false;
    // Up to block_pairs_up_to beads the blocks near each screening block are found by testing every
    // block box, which costs less than building the grid; above, the grid serves.
    const bool by_blocks = n <= block_pairs_up_to;
    if (!by_blocks) ensure_collision_grid();
    if (!by_blocks && !grid.usable) return false;
    // Rounding: a move clamped to reach lands within reach (1 + a few ulps) plus the rounding of the
    // coordinates; the margin covers both for coordinates up to kLargest.
    constexpr double kLargest = 1e6;
    double largest = 0;
    for (int b = 0; b < n; b++) {
        const Vec3& p = knot.bead_positions[b];
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    if (!(largest <= kLargest)) return false;
    const double reach_close = close + 2 * reach + 1e-6 * (close + 2 * reach) + 1e-12 * (1 + largest);
    if (certain.size() < static_cast<size_t>(n)) certain.resize(n);
    const int blocks = (n + kScreenBlock - 1) / kScreenBlock;
    if (near_lists.block.size() < static_cast<size_t>(blocks)) near_lists.block.resize(blocks);
    if (near_lists.begin.size() < 2 * static_cast<size_t>(n)) {
        near_lists.begin.resize(2 * static_cast<size_t>(n));
        near_lists.end.resize(2 * static_cast<size_t>(n));
    }
    near_lists.deferred.assign(blocks, 0);
    auto block = [&](int k) {
        const int first = k * kScreenBlock, end = std::min(n, first + kScreenBlock);
        std::vector<int>& list = near_lists.block[k];
        list.clear();
        thread_local std::vector<int> near;
        if (by_blocks) {
            // Every test segment of these beads lies in the box of their positions and their
            // neighbours'; the blocks that can hold a segment within reach_close of one meet it
            // grown by reach_close.
            double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
            double hi[3] = {-lo[0], -lo[0], -lo[0]};
            auto grow = [&](const Vec3& v) {
                lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
                lo[1] = std::min(lo[1], v.y), hi[1] = std::max(hi[1], v.y);
                lo[2] = std::min(lo[2], v.z), hi[2] = std::max(hi[2], v.z);
            };
            for (int b = first; b < end; b++) {
                grow(knot.bead_positions[b]);
                grow(knot.bead_positions[knot.next_bead[b]]);
                grow(knot.bead_positions[knot.prev_bead[b]]);
            }
            for (int a = 0; a < 3; a++) lo[a] -= reach_close, hi[a] += reach_close;
            near.clear();
            for (int g = 0; g * kBlock < cached_blocks; g++)
                for (unsigned hits = meeting_boxes(block_boxes, g * kBlock, ScanBox{lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]}) &
                                     lanes_below(g, cached_blocks);
                     hits; hits &= hits - 1)
                    near.push_back(g * kBlock + __builtin_ctz(hits));
        }
        for (int b = first; b < end; b++) {
            const int c = component_of[b];
            unsigned char mark = 0;
            const int neighbour[2] = {knot.next_bead[b], knot.prev_bead[b]};
            for (int side = 0; side < 2; side++) {
                near_lists.begin[2 * b + side] = static_cast<int>(list.size());
                const NearResult near_result =
                    c >= 0 ? list_near(b, neighbour[side], c, reach_close, list, by_blocks ? &near : nullptr) : kSomeNear;
                if (near_result == kNoneNear) mark |= kClearanceCertainNext << side;
                if (near_result == kTooManyNear) mark |= kClearanceLeftToMoveNext << side;
                near_lists.end[2 * b + side] = static_cast<int>(list.size());
            }
            if (mark & (kClearanceLeftToMoveNext | kClearanceLeftToMovePrev)) near_lists.deferred[k] = 1;
            certain[b] = mark;
        }
    };
    if (n < 512)
        for (int k = 0; k < blocks; k++) block(k);
    else
        parallel_blocks(blocks, block);
    near_lists.valid = true;
    near_lists.any_deferred = std::find(near_lists.deferred.begin(), near_lists.deferred.end(), 1) !=
                              near_lists.deferred.end();
    return true;
}

bool screening_left_tests_to_moves() { return near_lists.valid && near_lists.any_deferred; }

int move_keeps_clearance_listed(const Vec3& p, int b, int side) {
    if (!near_lists.valid) return 0;
    const double close = params.close;
    if (!(close > 0)) return 1;
    const double close2 = close * close;
    const Vec3 q = knot.bead_positions[side == 0 ? knot.next_bead[b] : knot.prev_bead[b]];
    if (!finite_point(p) || !finite_point(q)) return 0;
    // The same box and distance as the full test, so the answer is the same to the last bit.
    const TestBox box(p, q, close);
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    const std::vector<int>& list = near_lists.block[b / kScreenBlock];
    for (int k = near_lists.begin[2 * b + side], end = near_lists.end[2 * b + side]; k < end; k++) {
        const int j = list[k];
        const Vec3& a = pos[j];
        const Vec3& e = pos[next[j]];
        if (box.misses(a, e)) continue;
        if (!(segment_distance_squared(p, q, a, e) >= close2)) return 0;
    }
    return 1;
}
