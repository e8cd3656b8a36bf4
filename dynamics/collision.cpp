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
#include <limits>
#include <vector>

#include "core/parameters.h"
#include "dynamics/collision_cache.h"
#include "dynamics/relax.h"
#include "dynamics/segment_distance.h"
#include "model/knot_arrays.h"

int self_avoid_flags[6] = {1, 1, 1, 1, 1, 1};

// A NaN compares false with everything, so a box or distance test would let it pass: a point
// that is not finite is never clear of anything.
static inline bool finite_point(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Segment j runs from bead j to next[j]; the last bead of an open component starts none.
static inline bool starts_segment(int j, const ComponentRecord& c) { return c.closed || j != c.last_bead; }

// The segments a move of bead b towards neighbour n must not approach: those sharing b or n are
// the moving segment's own neighbours and are skipped.
static inline bool shares_moving_bead(int j, int nj, int b, int n) { return j == b || j == n || nj == b || nj == n; }

int move_keeps_clearance(const Vec3& p, int b, int n, int component) {
    const double close = params.close;
    if (!(close > 0)) return 1;
    const double close2 = close * close;
    const Vec3 q = knot.bead_positions[n];
    if (!finite_point(p) || !finite_point(q)) return 0;
    const double lox = std::min(p.x, q.x) - close, hix = std::max(p.x, q.x) + close;
    const double loy = std::min(p.y, q.y) - close, hiy = std::max(p.y, q.y) + close;
    const double loz = std::min(p.z, q.z) - close, hiz = std::max(p.z, q.z) + close;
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
            if (std::min(a.x, e.x) > hix || std::max(a.x, e.x) < lox) continue;
            if (std::min(a.y, e.y) > hiy || std::max(a.y, e.y) < loy) continue;
            if (std::min(a.z, e.z) > hiz || std::max(a.z, e.z) < loz) continue;
            if (!(segment_distance_squared(p, q, a, e) >= close2)) return 0;
        }
    }
    return 1;
}

// ---- The cache the step uses: segment boxes and boxes of blocks of kBlock consecutive segments.
// Consecutive beads lie close together, so a block box is small and most blocks are rejected with
// six comparisons. Blocks only grow during a step (a moved segment's box is merged in), so the
// cache stays conservative: it may offer extra candidates but never hides one.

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
std::vector<int> component_of;
int cached_beads = 0;
int cached_blocks = 0;
} // namespace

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

void build_collision_cache() {
    const int n = knot.bead_count;
    const double inf = std::numeric_limits<double>::infinity();
    cached_beads = n;
    cached_blocks = (n + kBlock - 1) / kBlock;
    segment_boxes.resize(n);
    block_boxes.resize(cached_blocks);
    if (component_of.size() < static_cast<size_t>(n)) component_of.resize(n);
    for (int k = 0; k < cached_blocks; k++) {
        block_boxes.lox[k] = block_boxes.loy[k] = block_boxes.loz[k] = inf;
        block_boxes.hix[k] = block_boxes.hiy[k] = block_boxes.hiz[k] = -inf;
    }
    for (int j = 0; j < n; j++) {
        // An empty box for a bead that starts no segment (and any bead outside all components).
        segment_boxes.lox[j] = segment_boxes.loy[j] = segment_boxes.loz[j] = inf;
        segment_boxes.hix[j] = segment_boxes.hiy[j] = segment_boxes.hiz[j] = -inf;
        component_of[j] = -1;
    }
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        for (int j = rec.first_bead; j <= rec.last_bead && j < n; j++) {
            component_of[j] = c;
            if (!starts_segment(j, rec)) continue;
            set_segment_box(j);
            merge_into_block(j);
        }
    }
}

void collision_cache_bead_moved(int b) {
    int c = component_of[b];
    if (c < 0) return;
    const ComponentRecord& rec = knot.component_table[c];
    if (starts_segment(b, rec)) {
        set_segment_box(b);
        merge_into_block(b);
    }
    int pb = knot.prev_bead[b];
    if (starts_segment(pb, rec)) {
        set_segment_box(pb);
        merge_into_block(pb);
    }
}

int move_keeps_clearance_cached(const Vec3& p, int b, int n, int component) {
    const double close = params.close;
    if (!(close > 0)) return 1;
    const double close2 = close * close;
    const Vec3 q = knot.bead_positions[n];
    if (!finite_point(p) || !finite_point(q)) return 0;
    const double lox = std::min(p.x, q.x) - close, hix = std::max(p.x, q.x) + close;
    const double loy = std::min(p.y, q.y) - close, hiy = std::max(p.y, q.y) + close;
    const double loz = std::min(p.z, q.z) - close, hiz = std::max(p.z, q.z) + close;
    const bool own_tested = self_avoid_flags[component % 6] != 0;
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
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
