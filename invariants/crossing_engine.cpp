// The crossing search: segment pairs bucketed on a uniform grid over the projection, tested with
// exact orientation signs, then turned into records threaded in finding order and along every
// segment. This is the hot loop of every crossing measure: it allocates only when a search needs
// more room than any before it (past 2^17 segments the grid goes band by band of rows, each band
// with its own list of segments, and is given back after the search; no segment keeps a box:
// boxes come from the points).
//
// Grid: dense (about 2S cells) where the segments fill the plane of their box, sparse (only the
// cells that hold a segment, a few mean extents wide) along a smooth knot; see search_pairs.
// Each pair whose boxes meet is tried once, in the cell that holds the lower-left corner of the
// boxes' overlap, so both find the same pairs.
#include "invariants/crossing_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/interrupt_check.h"
#include "invariants/exact_orientation.h"

namespace {

constexpr int kBruteForceSegments = 48;  // below this the grid costs more than it saves

// The parameters of the crossing of a0-a1 with b0-b1 along each segment (0..1) and the point
// on the first. Exactly parallel segments (possible only through the tie-break) take the foot of
// a0 on the second segment.
void crossing_parameters(const Vec3* P, int a0, int a1, int b0, int b1, CrossingHit* hit) {
    const Vec3& A = P[a0];
    const Vec3& B = P[b0];
    double ux = P[a1].x - A.x, uy = P[a1].y - A.y;
    double vx = P[b1].x - B.x, vy = P[b1].y - B.y;
    double wx = B.x - A.x, wy = B.y - A.y;
    double den = ux * vy - uy * vx;
    double s, t;
    if (den != 0.0) {
        s = (wx * vy - wy * vx) / den;
        t = (wx * uy - wy * ux) / den;
    } else {
        double vv = vx * vx + vy * vy;
        s = 0.0;
        t = vv > 0.0 ? -(wx * vx + wy * vy) / vv : 0.0;
    }
    if (!(s >= 0.0)) s = 0.0;
    if (s > 1.0) s = 1.0;
    if (!(t >= 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    hit->s = s;
    hit->t = t;
    hit->x = A.x + s * ux;
    hit->y = A.y + s * uy;
}

inline bool boxes_meet_3d(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    return !(ahi.x + kVecTolerance < blo.x || bhi.x + kVecTolerance < alo.x || ahi.y + kVecTolerance < blo.y ||
             bhi.y + kVecTolerance < alo.y || ahi.z + kVecTolerance < blo.z || bhi.z + kVecTolerance < alo.z);
}

constexpr int kNoCrossing = -1;
constexpr int kUndecided = -2;

// Where a pair meets in a bead lying exactly on the other strand: the point and the two strands
// there (a bead b as 2b, the inside of the segment starting at bead a as 2a + 1).
struct PairEvent {
    bool any = false;
    double x = 0, y = 0;
    int first = 0, second = 0;
    void at(const Vec3& p, int a, int b) {
        any = true;
        x = p.x;
        y = p.y;
        first = a < b ? a : b;
        second = a < b ? b : a;
    }
};

// The exact decision for segments a0-a1 and b0-b1: kNoCrossing, a CrossingPlace, or kUndecided.
//
// A bead lying exactly on another strand is one event, decided the same way by every pair of
// segments that meet there: the strand through the bead crosses when its two neighbours lie
// strictly on opposite sides of the other strand, and the crossing belongs to the segment that
// starts at the bead (half-open segments), so it is counted once; a strand that touches and
// turns back makes none. Two strands through one common point cross there when their rays
// alternate around it, counted with the two segments that start there. An event with a further
// coincidence (a neighbour on the line, a collinear overlap) is kUndecided.
int shared_point_event(const Vec3* P, const int* incoming, const int* outgoing, int xa, int xb, int a0, int b0,
                       PairEvent* event) {
    event->at(P[xa], 2 * xa, 2 * xb);
    const int ia = incoming[xa], oa = outgoing[xa], ib = incoming[xb], ob = outgoing[xb];
    if (ia < 0 || oa < 0 || ib < 0 || ob < 0) return kNoCrossing;  // a strand ends there
    const int in1 = ray_in_ccw_sector(P, xa, oa, ia, ib), in2 = ray_in_ccw_sector(P, xa, oa, ia, ob);
    if (in1 < 0 || in2 < 0) return kUndecided;
    if (in1 == in2) return kNoCrossing;
    return xa == a0 && xb == b0 ? kCrossingAtBothStarts : kNoCrossing;
}

// Segments on one line: apart, meeting end to end in one point (an event of that point), or
// overlapping (undecided).
int collinear_pair(const Vec3* P, const int* incoming, const int* outgoing, int a0, int a1, int b0, int b1,
                   PairEvent* event) {
    const bool vertical = P[a0].x == P[a1].x && P[a0].x == P[b0].x && P[a0].x == P[b1].x;
    auto c = [&](int k) { return vertical ? P[k].y : P[k].x; };
    const int alo = c(a0) <= c(a1) ? a0 : a1, ahi = alo == a0 ? a1 : a0;
    const int blo = c(b0) <= c(b1) ? b0 : b1, bhi = blo == b0 ? b1 : b0;
    if (c(ahi) < c(blo) || c(bhi) < c(alo)) return kNoCrossing;
    if (c(alo) == c(ahi) || c(blo) == c(bhi)) return kUndecided;  // a segment of no length
    if (c(ahi) == c(blo)) return shared_point_event(P, incoming, outgoing, ahi, blo, a0, b0, event);
    if (c(bhi) == c(alo)) return shared_point_event(P, incoming, outgoing, alo, bhi, a0, b0, event);
    return kUndecided;
}

// Bead w of one segment (which starts at own0) lying on the open segment s0-s1 of the other.
int bead_on_segment_event(const Vec3* P, const int* incoming, const int* outgoing, int w, int own0, int s0, int s1,
                          int place, PairEvent* event) {
    event->at(P[w], 2 * w, 2 * s0 + 1);
    const int iw = incoming[w], ow = outgoing[w];
    if (iw < 0 || ow < 0) return kNoCrossing;
    const int si = exact_orientation(P, s0, s1, iw), so = exact_orientation(P, s0, s1, ow);
    if (si == 0 || so == 0) return kUndecided;
    if (si == so) return kNoCrossing;
    return w == own0 ? place : kNoCrossing;  // counted with the segment that starts at w
}

int classify_pair(const Vec3* P, const int* incoming, const int* outgoing, int a0, int a1, int b0, int b1,
                  PairEvent* event) {
    const int o1 = exact_orientation(P, a0, a1, b0), o2 = exact_orientation(P, a0, a1, b1);
    if (o1 == o2 && o1 != 0) return kNoCrossing;
    const int o3 = exact_orientation(P, b0, b1, a0), o4 = exact_orientation(P, b0, b1, a1);
    if (o3 == o4 && o3 != 0) return kNoCrossing;
    if (o1 && o2 && o3 && o4) return kCrossingInside;
    const bool b_on_a = o1 == 0 || o2 == 0, a_on_b = o3 == 0 || o4 == 0;
    if (b_on_a && a_on_b) {
        if ((o1 == 0 && o2 == 0) || (o3 == 0 && o4 == 0))
            return collinear_pair(P, incoming, outgoing, a0, a1, b0, b1, event);
        // The lines meet in one point, where a bead of each segment lies.
        return shared_point_event(P, incoming, outgoing, o3 == 0 ? a0 : a1, o1 == 0 ? b0 : b1, a0, b0, event);
    }
    if (b_on_a) return bead_on_segment_event(P, incoming, outgoing, o1 == 0 ? b0 : b1, b0, a0, a1, kCrossingAtStartOfJ, event);
    return bead_on_segment_event(P, incoming, outgoing, o3 == 0 ? a0 : a1, a0, b0, b1, kCrossingAtStartOfI, event);
}

// The test of one candidate pair i < j whose boxes are known to meet.
template <bool kKeep>
inline void try_pair(CrossingSearch& search, const Vec3* P, const CrossingSegments& sg, const CrossingPairRule& rule,
                     int i, int j, int& count) {
    const int a0 = sg.start[static_cast<size_t>(i)], a1 = sg.end_of(static_cast<size_t>(i));
    const int b0 = sg.start[static_cast<size_t>(j)], b1 = sg.end_of(static_cast<size_t>(j));
    if (a1 == b0 || b1 == a0) return;  // adjacent segments share a bead
    if (rule.intercomponent_only) {
        const int ci = sg.component_of(static_cast<size_t>(i)), cj = sg.component_of(static_cast<size_t>(j));
        if (ci == cj) return;
        if (rule.component_lo &&
            !boxes_meet_3d(rule.component_lo[ci], rule.component_hi[ci], rule.component_lo[cj], rule.component_hi[cj]))
            return;
    }
    PairEvent event;
    int place = classify_pair(P, sg.incoming.data(), sg.outgoing.data(), a0, a1, b0, b1, &event);
    const bool is_certain = place == kCrossingInside;  // decided by four orientations, none zero
    if (event.any) search.events.push_back({event.x, event.y, event.first, event.second});
    if (place == kUndecided) {
        search.undecided = true;
        place = segments_cross_exactly(P, a0, a1, b0, b1) ? kCrossingInside : kNoCrossing;
    }
    if (place == kNoCrossing) return;
    count++;
    if (is_certain && search.crossing_limit >= 0 && ++search.certain > search.crossing_limit) search.past_limit = true;
    if (kKeep) {
        CrossingHit hit;
        hit.i = i;
        hit.j = j;
        hit.place = place;
        crossing_parameters(P, a0, a1, b0, b1, &hit);
        if (place == kCrossingAtStartOfJ || place == kCrossingAtBothStarts) hit.t = 0.0;
        if (place == kCrossingAtStartOfI || place == kCrossingAtBothStarts) {
            hit.s = 0.0;
            hit.x = P[a0].x;
            hit.y = P[a0].y;
        }
        search.hits.push_back(hit);
    }
}

// Whether every point where beads lie exactly on other strands holds just two strands, and no
// event was undecided: then the events' decisions fit together.
bool events_are_simple(CrossingSearch& search) {
    if (search.undecided) return false;
    std::vector<CrossingEvent>& e = search.events;
    if (e.empty()) return true;
    std::sort(e.begin(), e.end(), [](const CrossingEvent& a, const CrossingEvent& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        if (a.first != b.first) return a.first < b.first;
        return a.second < b.second;
    });
    for (size_t k = 1; k < e.size(); k++)
        if (e[k].x == e[k - 1].x && e[k].y == e[k - 1].y && (e[k].first != e[k - 1].first || e[k].second != e[k - 1].second))
            return false;
    return true;
}

// splitmix64: a fixed pseudo-random number per bead, so a nudge repeats exactly.
inline double nudge(uint64_t b, uint64_t salt) {
    uint64_t z = b * 0x9E3779B97F4A7C15ull + salt;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// The projected box of segment k, taken from its two points each time it is needed: a copy of
// every box would cost more memory than the whole knot's coordinates.
struct SegmentBox {
    double lx, hx, ly, hy;
};
inline SegmentBox segment_box(const Vec3* P, const CrossingSegments& sg, size_t k) {
    const Vec3& a = P[sg.start[k]];
    const Vec3& b = P[sg.end_of(k)];
    return SegmentBox{a.x < b.x ? a.x : b.x, a.x < b.x ? b.x : a.x, a.y < b.y ? a.y : b.y, a.y < b.y ? b.y : a.y};
}
inline bool boxes_apart(const SegmentBox& p, const SegmentBox& q) {
    return q.lx > p.hx || p.lx > q.hx || q.ly > p.hy || p.ly > q.hy;
}

// Segments per band of grid rows: the grid is filled and searched one band at a time, so its
// cells and entries stay a small part of the knot's size whatever the number of segments.
constexpr long long kSegmentsPerBand = 1LL << 17;
// The sparse grid is taken where the dense one's cells would be more than this many mean segment
// extents; its cells are kSparseCellExtents of them (fewer and larger cells sort faster, more
// and smaller ones hold fewer pairs).
constexpr double kSparseGridRatio = 6.0;
constexpr double kSparseCellExtents = 3.0;

template <bool kKeep>
int search_pairs(CrossingSearch& search, const Vec3* P, const CrossingSegments& sg, const CrossingPairRule& rule) {
    search.hits.clear();
    search.certain = 0;
    const int n = sg.size();
    if (n < 2) return 0;
    const size_t N = static_cast<size_t>(n);
    double gx0 = HUGE_VAL, gx1 = -HUGE_VAL, gy0 = HUGE_VAL, gy1 = -HUGE_VAL, extent = 0.0;
    bool finite = true;
    for (size_t k = 0; k < N; k++) {
        const SegmentBox q = segment_box(P, sg, k);
        finite &= std::isfinite(q.lx) & std::isfinite(q.hx) & std::isfinite(q.ly) & std::isfinite(q.hy);
        if (q.lx < gx0) gx0 = q.lx;
        if (q.hx > gx1) gx1 = q.hx;
        if (q.ly < gy0) gy0 = q.ly;
        if (q.hy > gy1) gy1 = q.hy;
        extent += (q.hx - q.lx > q.hy - q.ly) ? q.hx - q.lx : q.hy - q.ly;
    }
    // A point that is not finite has no cell and no crossing order (the callers report such a
    // knot before searching): nothing is searched.
    if (!finite) return 0;
    int count = 0;

    if (n <= kBruteForceSegments || !(gx1 - gx0 < HUGE_VAL) || !(gy1 - gy0 < HUGE_VAL)) {
        for (int i = 0; i < n && !search.past_limit; i++) {
            if (search.stop_what && n > kBruteForceSegments && !long_loop_may_go_on(search.stop_what)) {
                search.stopped = true;
                break;
            }
            const SegmentBox bi = segment_box(P, sg, static_cast<size_t>(i));
            for (int j = i + 1; j < n; j++) {
                if (boxes_apart(bi, segment_box(P, sg, static_cast<size_t>(j)))) continue;
                try_pair<kKeep>(search, P, sg, rule, i, j, count);
            }
        }
        return count;
    }

    // Two grids with the same pairs. Where the segments fill the plane of their box, a dense
    // grid of about 2S cells, each side the larger of the mean segment extent and
    // sqrt(area / 2S). Along a smooth knot the segments cover a curve, and such cells would grow
    // against them as sqrt(S), and with them the pairs tried per segment; there the cell side is
    // a few mean extents and only the cells that hold a segment take room: each row's entries
    // are sorted by column, so the fine grid costs nothing over the empty parts of the plane.
    const double W = gx1 - gx0, H = gy1 - gy0;
    const double mean_extent = extent / n, fill = std::sqrt(W * H / (2.0 * n));
    const bool sparse = fill > kSparseGridRatio * mean_extent;
    double h = sparse ? kSparseCellExtents * mean_extent : (fill > mean_extent ? fill : mean_extent);
    if (!(h > 0.0)) h = (W > H ? W : H) > 0.0 ? (W > H ? W : H) : 1.0;
    // The side grows until the cells (dense) stay below about 8S, or the rows (sparse, strands
    // far apart) below 2S + 64, and the entries below 64S + 2^20 (long segments over a fine grid).
    long long nx, ny;
    const long long most_cells = 8LL * n + 64;
    const long long most_rows = 2LL * n + 64;
    const long long most_entries = 64LL * n + (1LL << 20);
    while (true) {
        // Counted as doubles first: where the segments are a few units of rounding of the
        // coordinates long (a degenerate file) the cells would be more than an integer holds.
        if (!(W / h < 1e15 && H / h < 1e15)) {
            h *= 1.5;
            continue;
        }
        nx = static_cast<long long>(W / h) + 1;
        ny = static_cast<long long>(H / h) + 1;
        const bool fits = sparse ? nx <= (1LL << 30) && ny <= most_rows : nx <= 65536 && ny <= 65536 && nx * ny <= most_cells;
        if (fits) {
            const double inv = 1.0 / h;
            long long total = 0;
            for (size_t k = 0; k < N && total <= most_entries; k++) {
                const SegmentBox q = segment_box(P, sg, k);
                long long x0 = static_cast<long long>((q.lx - gx0) * inv), x1 = static_cast<long long>((q.hx - gx0) * inv);
                long long y0 = static_cast<long long>((q.ly - gy0) * inv), y1 = static_cast<long long>((q.hy - gy0) * inv);
                total += (x1 - x0 + 1) * (y1 - y0 + 1);
            }
            if (total <= most_entries) break;
        }
        h *= 1.5;
    }
    const double inv = 1.0 / h;
    const int cx_max = static_cast<int>(nx) - 1, cy_max = static_cast<int>(ny) - 1;
    auto cell_x = [&](double x) {
        int c = static_cast<int>((x - gx0) * inv);
        return c < 0 ? 0 : (c > cx_max ? cx_max : c);
    };
    auto cell_y = [&](double y) {
        int c = static_cast<int>((y - gy0) * inv);
        return c < 0 ? 0 : (c > cy_max ? cy_max : c);
    };
    // Every pair of one cell's segments (ascending) whose boxes meet, when the lower-left corner
    // of their overlap lies in this cell: so each pair is tried once.
    // A stoppable search asks once some kPollPairs candidates were tried since it last asked
    // (microseconds of work; counted per segment of a cell, not per pair, to keep the inner loop
    // as it was); false once it was stopped.
    constexpr long kPollPairs = 4096;
    long until_poll = kPollPairs;
    auto try_cell = [&](int cx, int cy, auto first, auto last, auto segment_of) {
        for (auto a = first; a != last; ++a) {
            if (search.stop_what && (until_poll -= last - a) <= 0) {
                until_poll = kPollPairs;
                if (!long_loop_may_go_on(search.stop_what)) {
                    search.stopped = true;
                    return false;
                }
            }
            const int i = segment_of(*a);
            const SegmentBox bi = segment_box(P, sg, static_cast<size_t>(i));
            const int ix = cell_x(bi.lx), iy = cell_y(bi.ly);
            for (auto b = a + 1; b != last; ++b) {
                const int j = segment_of(*b);  // j > i
                const SegmentBox bj = segment_box(P, sg, static_cast<size_t>(j));
                if (boxes_apart(bi, bj)) continue;
                const int jx = cell_x(bj.lx), jy = cell_y(bj.ly);
                if ((ix > jx ? ix : jx) != cx || (iy > jy ? iy : jy) != cy) continue;
                try_pair<kKeep>(search, P, sg, rule, i, j, count);
            }
            if (search.past_limit) return false;
        }
        return true;
    };
    const long long bands = (n + kSegmentsPerBand - 1) / kSegmentsPerBand < ny ? (n + kSegmentsPerBand - 1) / kSegmentsPerBand : ny;
    const int rows_per_band = static_cast<int>((ny + bands - 1) / bands);
    const int band_count = (cy_max + rows_per_band) / rows_per_band;
    const size_t row = static_cast<size_t>(nx);
    // The segments of each band, in ascending order (a segment over several bands is in each):
    // a band reads only its own segments (a scan of all of them for every band grows as the
    // square of the segments). One band needs no list.
    std::vector<int>& band_start = search.band_start;
    std::vector<int>& band_segments = search.band_segments;
    if (band_count > 1) {
        band_start.assign(static_cast<size_t>(band_count) + 1, 0);
        for (size_t k = 0; k < N; k++) {
            const SegmentBox q = segment_box(P, sg, k);
            const int b0 = cell_y(q.ly) / rows_per_band, b1 = cell_y(q.hy) / rows_per_band;
            for (int b = b0; b <= b1; b++) band_start[static_cast<size_t>(b) + 1]++;
        }
        for (int b = 0; b < band_count; b++) band_start[static_cast<size_t>(b) + 1] += band_start[static_cast<size_t>(b)];
        band_segments.resize(static_cast<size_t>(band_start[static_cast<size_t>(band_count)]));
        // Filling moves each band's start to its end; the shift afterwards puts the starts back.
        for (size_t k = 0; k < N; k++) {
            const SegmentBox q = segment_box(P, sg, k);
            const int b0 = cell_y(q.ly) / rows_per_band, b1 = cell_y(q.hy) / rows_per_band;
            for (int b = b0; b <= b1; b++) band_segments[static_cast<size_t>(band_start[static_cast<size_t>(b)]++)] = static_cast<int>(k);
        }
        for (size_t b = static_cast<size_t>(band_count); b > 0; b--) band_start[b] = band_start[b - 1];
        band_start[0] = 0;
    }
    for (int band = 0; band < band_count && !search.ended(); band++) {
        const int r0 = band * rows_per_band;
        const int r1 = r0 + rows_per_band - 1 < cy_max ? r0 + rows_per_band - 1 : cy_max;
        const size_t rows = static_cast<size_t>(r1 - r0 + 1);
        const int* own = band_count > 1 ? band_segments.data() + band_start[static_cast<size_t>(band)] : nullptr;
        const size_t own_count = band_count > 1 ? static_cast<size_t>(band_start[static_cast<size_t>(band) + 1] -
                                                                      band_start[static_cast<size_t>(band)])
                                                : N;
        auto segment_at = [own](size_t m) { return own ? static_cast<size_t>(own[m]) : m; };
        // The cells of segment k within this band's rows; false when it has none there.
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        auto cells_in_band = [&](size_t k) {
            const SegmentBox q = segment_box(P, sg, k);
            y0 = cell_y(q.ly), y1 = cell_y(q.hy);
            if (y1 < r0 || y0 > r1) return false;
            if (y0 < r0) y0 = r0;
            if (y1 > r1) y1 = r1;
            x0 = cell_x(q.lx), x1 = cell_x(q.hx);
            return true;
        };
        // Dense: the first entry of each cell of the band; sparse: of each row.
        const size_t slots = sparse ? rows : rows * row;
        search.cell_start.assign(slots + 1, 0);
        int* start = search.cell_start.data();
        size_t entries = 0;
        for (size_t m = 0; m < own_count; m++) {
            if (!cells_in_band(segment_at(m))) continue;
            for (int cy = y0; cy <= y1; cy++)
                if (sparse) start[cy - r0 + 1] += x1 - x0 + 1;
                else
                    for (int cx = x0; cx <= x1; cx++) start[static_cast<size_t>(cy - r0) * row + cx + 1]++;
            entries += static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1);
        }
        if (entries == 0) continue;
        for (size_t c = 0; c < slots; c++) start[c + 1] += start[c];
        // Filling moves each start to its end; the shift afterwards puts the starts back. A
        // sparse entry is its column (high half) and its segment (low half): each row's, sorted,
        // run cell by cell, each cell's in ascending segment order.
        if (sparse) {
            search.row_entries.resize(entries);
            uint64_t* entry = search.row_entries.data();
            for (size_t m = 0; m < own_count; m++) {
                const size_t k = segment_at(m);
                if (!cells_in_band(k)) continue;
                for (int cy = y0; cy <= y1; cy++)
                    for (int cx = x0; cx <= x1; cx++) entry[start[cy - r0]++] = static_cast<uint64_t>(cx) << 32 | k;
            }
        } else {
            search.cell_entries.resize(entries);
            int* entry = search.cell_entries.data();
            for (size_t m = 0; m < own_count; m++) {
                const size_t k = segment_at(m);
                if (!cells_in_band(k)) continue;
                for (int cy = y0; cy <= y1; cy++)
                    for (int cx = x0; cx <= x1; cx++) entry[start[static_cast<size_t>(cy - r0) * row + cx]++] = static_cast<int>(k);
            }
        }
        for (size_t c = slots; c > 0; c--) start[c] = start[c - 1];
        start[0] = 0;

        if (sparse) {
            uint64_t* entry = search.row_entries.data();
            auto low_half = [](uint64_t e) { return static_cast<int>(e & 0xffffffffu); };
            for (int cy = r0; cy <= r1 && !search.ended(); cy++) {
                uint64_t* const row_end = entry + start[cy - r0 + 1];
                std::sort(entry + start[cy - r0], row_end);
                for (uint64_t* e0 = entry + start[cy - r0]; e0 < row_end;) {
                    const uint64_t cx = *e0 >> 32;
                    uint64_t* e1 = e0 + 1;
                    while (e1 < row_end && *e1 >> 32 == cx) e1++;
                    if (!try_cell(static_cast<int>(cx), cy, static_cast<const uint64_t*>(e0),
                                  static_cast<const uint64_t*>(e1), low_half))
                        break;
                    e0 = e1;
                }
            }
        } else {
            const int* entry = search.cell_entries.data();
            auto itself = [](int e) { return e; };
            for (int cy = r0; cy <= r1 && !search.ended(); cy++)
                for (int cx = 0; cx <= cx_max; cx++) {
                    const size_t c = static_cast<size_t>(cy - r0) * row + cx;
                    if (!try_cell(cx, cy, entry + start[c], entry + start[c + 1], itself)) break;
                }
        }
    }
    if (n > kSegmentsPerBand) {
        // A knot this large would keep tens of megabytes of grid between searches.
        std::vector<int>().swap(search.cell_start);
        std::vector<int>().swap(search.cell_entries);
        std::vector<uint64_t>().swap(search.row_entries);
        std::vector<int>().swap(search.band_start);
        std::vector<int>().swap(search.band_segments);
    }
    if (kKeep && !search.ended())
        std::sort(search.hits.begin(), search.hits.end(),
                  [](const CrossingHit& p, const CrossingHit& q) { return p.i != q.i ? p.i < q.i : p.j < q.j; });
    return count;
}

// Whether three strands cross in one point: two crossings on one segment at exactly the same
// place with different partners. No order along the strands fits such a point.
bool has_triple_point(CrossingSearch& search, const Vec3* P, const CrossingSegments& sg) {
    std::vector<CrossingThreadEntry>& e = search.ends;
    e.clear();
    for (const CrossingHit& h : search.hits) {
        e.push_back({sg.start[static_cast<size_t>(h.i)], h.s, 0, sg.start[static_cast<size_t>(h.j)]});
        e.push_back({sg.start[static_cast<size_t>(h.j)], h.t, 0, sg.start[static_cast<size_t>(h.i)]});
    }
    std::sort(e.begin(), e.end(), [](const CrossingThreadEntry& a, const CrossingThreadEntry& b) {
        return a.bead != b.bead ? a.bead < b.bead : a.parameter < b.parameter;
    });
    const int* out = sg.outgoing.data();
    for (size_t k = 1; k < e.size(); k++) {
        const CrossingThreadEntry &a = e[k - 1], &b = e[k];
        if (a.bead != b.bead || b.parameter - a.parameter > 1e-9 || a.other == b.other) continue;
        if (compare_line_crossings(P, a.bead, out[a.bead], a.other, out[a.other], b.other, out[b.other]) == 0) return true;
    }
    return false;
}

// A projection where several strands meet in one point, or a strand runs along another, is
// nudged (so is one where three strands cross in one point, when the crossings are kept): every point moves by a fixed pseudo-random amount of 2^-30 of the projection's extent
// (far less than any spacing the knot can have), and the search runs again on the nudged points,
// which then decide everything.
template <bool kKeep>
int search_with_nudges(CrossingSearch& search, const Vec3* projected, const CrossingSegments& segments,
                       const CrossingPairRule& rule) {
    search.points = projected;
    search.events.clear();
    search.undecided = false;
    search.stopped = false;
    search.past_limit = false;
    int count = search_pairs<kKeep>(search, projected, segments, rule);
    auto needs_nudge = [&]() {
        return !search.ended() &&
               (!events_are_simple(search) || (kKeep && has_triple_point(search, search.points, segments)));
    };
    for (uint64_t attempt = 1; attempt <= 2 && needs_nudge(); attempt++) {
        double lo_x = HUGE_VAL, hi_x = -HUGE_VAL, lo_y = HUGE_VAL, hi_y = -HUGE_VAL;
        int beads = 0;
        for (int k = 0; k < segments.size(); k++)
            for (int b : {segments.start[static_cast<size_t>(k)], segments.end_of(static_cast<size_t>(k))}) {
                const Vec3& p = projected[b];
                if (p.x < lo_x) lo_x = p.x;
                if (p.x > hi_x) hi_x = p.x;
                if (p.y < lo_y) lo_y = p.y;
                if (p.y > hi_y) hi_y = p.y;
                if (b + 1 > beads) beads = b + 1;
            }
        double extent = hi_x - lo_x > hi_y - lo_y ? hi_x - lo_x : hi_y - lo_y;
        if (!(extent > 0.0)) extent = 1.0;
        const double size = extent * 9.313225746154785e-10;  // 2^-30
        search.nudged.resize(static_cast<size_t>(beads));
        for (int b = 0; b < beads; b++)
            set_vector(&search.nudged[static_cast<size_t>(b)], projected[b].x + size * nudge(static_cast<uint64_t>(b), 2 * attempt),
                       projected[b].y + size * nudge(static_cast<uint64_t>(b), 2 * attempt + 1), 0.0);
        search.points = search.nudged.data();
        search.events.clear();
        search.undecided = false;
        count = search_pairs<kKeep>(search, search.points, segments, rule);
    }
    return count;
}

}  // namespace

void CrossingSearch::release() {
    *this = CrossingSearch();
}

static long searches_made = 0;
long crossing_pair_searches_made() { return searches_made; }

int find_crossing_pairs(CrossingSearch& search, const Vec3* projected, const CrossingSegments& segments,
                        const CrossingPairRule& rule) {
    searches_made++;
    return search_with_nudges<true>(search, projected, segments, rule);
}

int count_crossing_pairs(CrossingSearch& search, const Vec3* projected, const CrossingSegments& segments) {
    searches_made++;
    CrossingPairRule all;
    return search_with_nudges<false>(search, projected, segments, all);
}

void CrossingSet::clear(int beads) {
    records.clear();
    head = tail = nullptr;
    count = 0;
    writhe = 0;
    size_t n = beads > 0 ? static_cast<size_t>(beads) : 0;
    if (segment_head.size() < n) segment_head.resize(n);
    std::fill(segment_head.begin(), segment_head.begin() + static_cast<long>(n), -1);
}

void CrossingSet::release() {
    *this = CrossingSet();
}

void build_crossing_records(CrossingSet& set, const CrossingSearch& search, const std::function<double(int)>& depth,
                            const Vec3* heights,
                            const CrossingSegments& sg, int beads) {
    set.clear(beads);
    const Vec3* P = search.points;
    const std::vector<CrossingHit>& hits = search.hits;
    set.records.resize(hits.size());
    for (size_t k = 0; k < hits.size(); k++) {
        const CrossingHit& hit = hits[k];
        const int bi = sg.start[static_cast<size_t>(hit.i)], ei = sg.end_of(static_cast<size_t>(hit.i));
        const int bj = sg.start[static_cast<size_t>(hit.j)], ej = sg.end_of(static_cast<size_t>(hit.j));
        const double di = (1.0 - hit.s) * depth(bi) + hit.s * depth(ei);
        const double dj = (1.0 - hit.t) * depth(bj) + hit.t * depth(ej);
        const bool i_over = di > dj;
        const int o0 = i_over ? bi : bj, o1 = i_over ? ei : ej;
        const int u1 = i_over ? ej : ei;
        CrossingRecord& r = set.records[k];
        r = CrossingRecord();
        r.id = static_cast<int>(set.count++);
        r.over_segment = o0;
        r.under_segment = i_over ? bj : bi;
        r.over_parameter = i_over ? hit.s : hit.t;
        r.under_parameter = i_over ? hit.t : hit.s;
        r.x = hit.x;
        r.y = hit.y;
        r.mean_height = 0.5 * (heights[bi].z + heights[bj].z);
        // Right-hand rule: positive when the under strand runs from the right of the over strand
        // to its left, i.e. the under direction is the over direction turned counterclockwise.
        // Where the over strand bends at the crossing (its start bead lies on the under strand),
        // the sides are those of its path through that bead.
        const bool over_bends = i_over ? (hit.place == kCrossingAtStartOfI || hit.place == kCrossingAtBothStarts)
                                       : (hit.place == kCrossingAtStartOfJ || hit.place == kCrossingAtBothStarts);
        int left = -1;
        if (over_bends) left = ray_in_ccw_sector(P, o0, o1, sg.incoming[static_cast<size_t>(o0)], u1);
        if (left < 0) left = orientation_sign(P, o0, o1, u1) > 0 ? 1 : 0;
        r.sign = left ? 1 : -1;
        double angle = std::atan2(P[o1].y - P[o0].y, P[o1].x - P[o0].x) * (180.0 / M_PI);
        r.marker_angle = (angle + 45.0) * (M_PI / 180.0);
        set.writhe += r.sign;
        if (set.tail) set.tail->next = &r;
        else set.head = &r;
        set.tail = &r;
    }

    // Threads along the segments: ascending parameter, a tie puts the later record first.
    std::vector<CrossingThreadEntry>& entries = set.thread_entries;
    entries.clear();
    for (const CrossingRecord& r : set.records) {
        entries.push_back({r.over_segment, r.over_parameter, r.id, r.under_segment});
        entries.push_back({r.under_segment, r.under_parameter, r.id, r.over_segment});
    }
    std::sort(entries.begin(), entries.end(), [](const CrossingThreadEntry& a, const CrossingThreadEntry& b) {
        if (a.bead != b.bead) return a.bead < b.bead;
        if (a.parameter != b.parameter) return a.parameter < b.parameter;
        return a.id > b.id;
    });
    // Runs of parameters closer than rounding can separate are put in their exact order (the
    // exact parameters are real numbers, so this order is consistent); a true tie keeps the later
    // crossing first.
    const int* out = sg.outgoing.data();
    auto exact_before = [P, out](const CrossingThreadEntry& a, const CrossingThreadEntry& b) {
        if (a.other != b.other) {
            int c = compare_line_crossings(P, a.bead, out[a.bead], a.other, out[a.other], b.other, out[b.other]);
            if (c != 0) return c < 0;
        }
        return a.id > b.id;
    };
    for (size_t k0 = 0; k0 < entries.size();) {
        size_t k1 = k0 + 1;
        while (k1 < entries.size() && entries[k1].bead == entries[k0].bead &&
               entries[k1].parameter - entries[k1 - 1].parameter <= 1e-9)
            k1++;
        if (k1 - k0 > 1)
            std::sort(entries.begin() + static_cast<long>(k0), entries.begin() + static_cast<long>(k1), exact_before);
        k0 = k1;
    }
    for (size_t k = entries.size(); k-- > 0;) {
        const CrossingThreadEntry& e = entries[k];
        CrossingRecord* r = &set.records[static_cast<size_t>(e.id)];
        int& head = set.segment_head[static_cast<size_t>(e.bead)];
        CrossingRecord* after = head < 0 ? nullptr : &set.records[static_cast<size_t>(head)];
        if (r->over_segment == e.bead) r->next_along_over = after;
        else r->next_along_under = after;
        head = e.id;
    }
}

void label_crossing_passages(CrossingSet& set, const int* first_bead, const int* last_bead, int components) {
    int passage = 1, number = 1;
    for (int c = 0; c < components; c++)
        for (int b = first_bead[c]; b <= last_bead[c]; b++)
            for (CrossingRecord* r = set.segment_list(b); r; r = next_on_segment(r, b)) {
                if (r->crossing_number == 0) r->crossing_number = number++;
                if (is_over_on(r, b)) r->over_label = passage;
                else r->under_label = -passage;
                passage++;
            }
}

void append_gauss_code(std::string& out, const CrossingSet& set, const int* first_bead, const int* last_bead,
                       int components) {
    char piece[32];
    for (int c = 0; c < components; c++) {
        if (c > 0) out += '|';
        for (int b = first_bead[c]; b <= last_bead[c]; b++)
            for (const CrossingRecord* r = set.segment_list(b); r; r = next_on_segment(r, b)) {
                std::snprintf(piece, sizeof piece, "%c%d%c", is_over_on(r, b) ? 'a' : 'b', r->crossing_number,
                              r->sign > 0 ? '+' : '-');
                out += piece;
            }
    }
}
