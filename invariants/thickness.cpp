// The thickness searches (the smallest separation of segments far enough apart to count) with the
// pair and the points that gave it, the brute-force form, the equilateral measure and the thickness
// command's texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/clock.h"
#include "core/interrupt_check.h"
#include "core/parallel.h"
#include "core/data_record.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "invariants/invariant_services.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/knot_measures.h"
#include "model/segment_pair_rows.h"

ThicknessBest thickness_best;

void thickness_pair_test(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, ThicknessBest* best,
                         int first, int second) {
    Vec3 u = {a1.x - a0.x, a1.y - a0.y, a1.z - a0.z};
    double L = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (L > 0) u = Vec3{u.x / L, u.y / L, u.z / L};
    double s0 = (b0.x - a0.x) * u.x + (b0.y - a0.y) * u.y + (b0.z - a0.z) * u.z;
    double s1 = (b1.x - a0.x) * u.x + (b1.y - a0.y) * u.y + (b1.z - a0.z) * u.z;
    if ((s0 > L && s1 > L) || (s0 < 0 && s1 < 0)) return;
    Vec3 pa, pb;
    double d = closest_points_on_segments(&a0, &a1, &b0, &b1, &pa, &pb);
    if (d < best->separation) {
        best->separation = d;
        best->first = first;
        best->second = second;
        best->on_first = pa;
        best->on_second = pb;
    }
}

namespace {

inline void test_both_orders(int i, int j, ThicknessBest* best) {
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    thickness_pair_test(p[i], p[next[i]], p[j], p[next[j]], best, i, j);
    thickness_pair_test(p[j], p[next[j]], p[i], p[next[i]], best, j, i);
}

std::vector<PairRow> rows;

// Each block keeps its own first best pair; the blocks are then compared in order with the same
// strict test, so the pair is the one a single pass in the iterator's order would keep.
double all_pairs_thickness() {
    const int n = build_pair_rows(rows);
    std::vector<ThicknessBest> found(block_count(n));
    auto block = [&](int b, int first, int end) {
        ThicknessBest best;
        auto visit = [&best](int i, int j) { test_both_orders(i, j, &best); };
        for (int r = first; r < end; r++) for_each_pair_of_row(rows[r], visit);
        found[b] = best;
    };
    row_blocks_stopped = false;
    for_each_row_block(n, block);
    thickness_best = ThicknessBest{};
    if (row_blocks_stopped) return std::numeric_limits<double>::quiet_NaN();
    for (const ThicknessBest& f : found)
        if (f.separation < thickness_best.separation) thickness_best = f;
    return thickness_best.separation;
}

// ---- The same search over a grid: only the pairs that can come within r of each other.
//
// A pair whose boxes lie more than r apart is more than r apart, so when the best qualifying pair
// among the others is closer than r (by more than rounding), no pair left out could have equalled
// or beaten it; those kept are tested in the walker's order, each in both orders, so the
// separation, the pair and the points are the all-pairs search's own. Otherwise r doubles,
// until it spans the knot (then every pair is a candidate and the all-pairs search runs).
// Segments are sorted by the cell of their midpoint (cells of side h = r + half the longest
// segment, so a segment within r of segment i has its midpoint in a cell that i's box grown by h
// meets). The few segments far longer than the others (a closing edge across the knot) would make
// every cell large: they are kept apart, and every row looks at them.

struct SegmentCells {
    double h = 1, lo[3] = {0, 0, 0};
    std::vector<uint64_t> key;   // per segment bead (~0 for beads that start none)
    std::vector<int> order;      // segment beads sorted by key
    std::vector<uint64_t> sorted;
    std::vector<int> component;  // per bead: its component, -1 where it starts no segment
    std::vector<int> long_ones;  // segments longer than the cut, ascending
};

constexpr int kCellBits = 21;
constexpr int64_t kMostCells = (int64_t(1) << kCellBits) - 1;

inline uint64_t cell_key(int64_t x, int64_t y, int64_t z) {
    return (static_cast<uint64_t>(x) << (2 * kCellBits)) | (static_cast<uint64_t>(y) << kCellBits) |
           static_cast<uint64_t>(z);
}

// Whether the walker visits the pair (i, j), i < j, both segment beads.
inline bool walked_pair(int i, int j, const std::vector<int>& component) {
    const int c = component[static_cast<size_t>(i)];
    if (component[static_cast<size_t>(j)] != c) return true;
    const ComponentRecord& r = knot.component_table[c];
    if (r.last_bead - r.first_bead < 3) return false;
    const int e = segment_end(c);
    const int j0 = knot.next_bead[knot.next_bead[i]];
    const int e2 = knot.prev_bead[i] == e ? knot.prev_bead[e] : e;
    return j0 > i && j >= j0 && j <= e2;
}

inline void segment_box(int j, double lo[3], double hi[3]) {
    const Vec3& a = knot.bead_positions[j];
    const Vec3& b = knot.bead_positions[knot.next_bead[j]];
    lo[0] = std::min(a.x, b.x), hi[0] = std::max(a.x, b.x);
    lo[1] = std::min(a.y, b.y), hi[1] = std::max(a.y, b.y);
    lo[2] = std::min(a.z, b.z), hi[2] = std::max(a.z, b.z);
}

// The search with candidates within r; false when it cannot say (the caller runs all pairs).
bool grid_stopped = false;  // the last grid pass was stopped (then nothing is left to try)

// `quiet` is how long the pass waits before its progress shows (what is left of the search's first
// two seconds): each pass that runs past them prints its own line of percentages.
bool grid_thickness_within(double r, double longest, const double knot_lo[3], const double knot_hi[3],
                           SegmentCells& cells, ThicknessBest* out, double quiet) {
    const int n = knot.bead_count;
    cells.h = r + longest / 2;  // longest: of the segments in the cells
    for (int a = 0; a < 3; a++) {
        cells.lo[a] = knot_lo[a] - cells.h;
        if ((knot_hi[a] - cells.lo[a]) / cells.h + 2 >= static_cast<double>(kMostCells)) return false;
    }
    const Vec3* p = knot.bead_positions;
    auto cell_of = [&](double v, int a) { return static_cast<int64_t>(std::floor((v - cells.lo[a]) / cells.h)); };
    cells.key.assign(static_cast<size_t>(n), ~uint64_t(0));
    cells.order.clear();
    size_t next_long = 0;
    for (int j = 0; j < n; j++) {
        if (cells.component[static_cast<size_t>(j)] < 0) continue;
        if (next_long < cells.long_ones.size() && cells.long_ones[next_long] == j) {
            next_long++;
            continue;
        }
        const Vec3& e = p[knot.next_bead[j]];
        cells.key[static_cast<size_t>(j)] =
            cell_key(cell_of(0.5 * (p[j].x + e.x), 0), cell_of(0.5 * (p[j].y + e.y), 1), cell_of(0.5 * (p[j].z + e.z), 2));
        cells.order.push_back(j);
    }
    std::sort(cells.order.begin(), cells.order.end(), [&](int a, int b) {
        const uint64_t ka = cells.key[static_cast<size_t>(a)], kb = cells.key[static_cast<size_t>(b)];
        return ka < kb || (ka == kb && a < b);
    });
    cells.sorted.resize(cells.order.size());
    for (size_t k = 0; k < cells.order.size(); k++) cells.sorted[k] = cells.key[static_cast<size_t>(cells.order[k])];

    // Rows in the walker's order (segment beads ascending), in blocks whose first bests are
    // compared in order, as all_pairs_thickness does.
    std::vector<int> segments;
    segments.reserve(cells.order.size());
    for (int j = 0; j < n; j++)
        if (cells.component[static_cast<size_t>(j)] >= 0) segments.push_back(j);
    constexpr int kRows = 256;
    const int blocks = (static_cast<int>(segments.size()) + kRows - 1) / kRows;
    std::vector<ThicknessBest> found(static_cast<size_t>(blocks));
    ProgressMeter progress(blocks, quiet);
    auto block = [&](int k) {
        thread_local std::vector<int> partners;
        ThicknessBest best;
        const int first = k * kRows, end = std::min(static_cast<int>(segments.size()), first + kRows);
        for (int row = first; row < end; row++) {
            const int i = segments[static_cast<size_t>(row)];
            double lo[3], hi[3];
            segment_box(i, lo, hi);
            int64_t c0[3], c1[3];
            for (int a = 0; a < 3; a++) {
                c0[a] = std::max<int64_t>(0, cell_of(lo[a] - cells.h, a));
                c1[a] = std::min<int64_t>(kMostCells, cell_of(hi[a] + cells.h, a));
            }
            partners.clear();
            auto consider = [&](int j) {
                if (j <= i) return;
                double jlo[3], jhi[3];
                segment_box(j, jlo, jhi);
                if (jlo[0] - hi[0] > r || lo[0] - jhi[0] > r || jlo[1] - hi[1] > r || lo[1] - jhi[1] > r ||
                    jlo[2] - hi[2] > r || lo[2] - jhi[2] > r)
                    return;
                if (walked_pair(i, j, cells.component)) partners.push_back(j);
            };
            for (int64_t x = c0[0]; x <= c1[0]; x++)
                for (int64_t y = c0[1]; y <= c1[1]; y++) {
                    auto from = std::lower_bound(cells.sorted.begin(), cells.sorted.end(), cell_key(x, y, c0[2]));
                    auto to = std::upper_bound(from, cells.sorted.end(), cell_key(x, y, c1[2]));
                    for (auto it = from; it != to; ++it) consider(cells.order[static_cast<size_t>(it - cells.sorted.begin())]);
                }
            for (int j : cells.long_ones) consider(j);
            std::sort(partners.begin(), partners.end());
            for (int j : partners) test_both_orders(i, j, &best);
        }
        found[static_cast<size_t>(k)] = best;
        progress.advance();
    };
    // In waves, so that a stop or the closed world's budget is heard between them.
    constexpr int kWave = 64;
    for (int w0 = 0; w0 < blocks; w0 += kWave) {
        if (!long_loop_may_go_on("thickness")) {
            grid_stopped = true;
            return false;
        }
        const int w = std::min(kWave, blocks - w0);
        auto wave_block = [&](int k) { block(w0 + k); };
        if (w < 4)
            for (int k = 0; k < w; k++) wave_block(k);
        else
            parallel_blocks(w, wave_block);
    }
    progress.finish();
    ThicknessBest best;
    for (const ThicknessBest& f : found)
        if (f.separation < best.separation) best = f;
    *out = best;
    return true;
}

double grid_thickness() {
    const int n = knot.bead_count;
    SegmentCells cells;
    cells.component.assign(static_cast<size_t>(n), -1);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double longest = 0, total = 0, largest = 0;
    int count = 0;
    for_each_segment([&](int b, int c) {
        cells.component[static_cast<size_t>(b)] = c;
        const Vec3& a = knot.bead_positions[b];
        const Vec3& e = knot.bead_positions[knot.next_bead[b]];
        for (const Vec3* v : {&a, &e}) {
            lo[0] = std::min(lo[0], v->x), hi[0] = std::max(hi[0], v->x);
            lo[1] = std::min(lo[1], v->y), hi[1] = std::max(hi[1], v->y);
            lo[2] = std::min(lo[2], v->z), hi[2] = std::max(hi[2], v->z);
            largest = std::max({largest, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
        }
        const double len = std::sqrt(distance_squared(&a, &e));
        longest = std::max(longest, len);
        total += len;
        count++;
    });
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Segments beyond four times the mean length are kept apart while they are few.
    const double cut = 4 * total / count;
    double longest_kept = 0;
    for_each_segment([&](int b, int) {
        const double len = std::sqrt(distance_squared(&knot.bead_positions[b], &knot.bead_positions[knot.next_bead[b]]));
        if (len > cut) cells.long_ones.push_back(b);
        else longest_kept = std::max(longest_kept, len);
    });
    if (cells.long_ones.size() * cells.long_ones.size() > static_cast<size_t>(count)) {
        cells.long_ones.clear();
        longest_kept = longest;
    }
    // Small knots, and coordinates that are not all finite, go through every pair.
    if (count < 512 || !std::isfinite(span) || !std::isfinite(total) || !(total > 0)) return all_pairs_thickness();
    // What a computed distance may lie below the true one, and a box distance above it.
    const double rounding = 1e-9 * (1 + largest);
    grid_stopped = false;
    const double started = elapsed_seconds();
    for (double r = 0.5 * total / count; r < 2 * span; r *= 2) {
        ThicknessBest best;
        const double quiet = std::max(0.0, 2.0 - (elapsed_seconds() - started));
        if (!grid_thickness_within(r, longest_kept, lo, hi, cells, &best, quiet)) {
            if (grid_stopped) {
                thickness_best = ThicknessBest{};
                return std::numeric_limits<double>::quiet_NaN();
            }
            break;
        }
        if (best.separation < r - rounding) {
            thickness_best = best;
            return best.separation;
        }
    }
    return all_pairs_thickness();
}

// True (after the report) when every edge of component k has length 0: the ratios of its
// measures would divide by zero.
bool all_edges_vanish(int k) {
    const ComponentRecord& c = knot.component_table[k];
    const int end = segment_end(k);
    for (int b = c.first_bead; b <= end; b++)
        if (distance_squared(&knot.bead_positions[b], &knot.bead_positions[knot.next_bead[b]]) > 0) return false;
    report_formatted_int("!every edge of component %d has length 0", k);
    return true;
}

void record_separation() {
    if (data_recording_on) data_set_double_field('t', thickness_best.separation);
}

}  // namespace

double knot_thickness() { return grid_thickness(); }
double all_pairs_knot_thickness() { return all_pairs_thickness(); }

double athickness_value() {
    if (knot.component_count <= 1) return knot_thickness();
    thickness_best = ThicknessBest{};
    for_each_segment_pair_with_last_component([](int i, int, int j, int) { test_both_orders(i, j, &thickness_best); });
    return thickness_best.separation;
}

double inverse_thickness() { return 1.0 / knot_thickness(); }

bool component_edges_vanish(int k) { return all_edges_vanish(k); }

void othickness_report() {
    if (knot.component_count != 1) {
        report_message("!Only implemented for one component knots.");
        return;
    }
    const ComponentRecord& c = knot.component_table[0];
    if (!c.closed) {
        report_message("!Not implemented for open knots.");
        return;
    }
    if (all_edges_vanish(0)) return;
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    ThicknessBest best;
    ProgressMeter progress(c.last_bead - c.first_bead + 1);
    for (int i = c.first_bead; i <= c.last_bead; i++, progress.advance()) {
        if (!long_loop_may_go_on("othickness")) return;
        for (int j = c.first_bead; j <= c.last_bead; j++) {
            if (i == j || j == next[i] || i == next[j]) continue;
            thickness_pair_test(p[i], p[next[i]], p[j], p[next[j]], &best, i, j);
        }
    }
    progress.finish();
    double length = component_edge_stats(0, 0, nullptr, nullptr, nullptr);
    print_format("Thickness = %f from %d to %d, length = %f, ratio = %f\n", best.separation, best.first, best.second,
                 length, length / best.separation);
}

// Compares the worst edge-length deviation e with the slack the thickness leaves: q is the
// thickness in average edges, and the smaller of q / n and q^2 / 4 is what an edge may deviate by
// before the polygon's shape changes noticeably.
double equilateral_measure() {
    if (knot.component_count != 1 || !knot.component_table[0].closed) {
        report_message("!must be a proper knot");
        return -1;
    }
    if (all_edges_vanish(0)) return -1;
    double average = 0;
    component_edge_stats(0, 0, nullptr, &average, nullptr);
    if (!invariant_services.minimum_segment_distance) {
        report_message("!the segment distance is not available in this build");
        return -1;
    }
    double d = invariant_services.minimum_segment_distance();
    if (std::isnan(d)) return -1;  // stopped, after its message
    double q = d / average;
    double per_bead = q / knot.bead_count;
    double v = q * q / 4;
    double m = per_bead < v ? per_bead : v;
    const ComponentRecord& c = knot.component_table[0];
    double e = 0;
    for (int b = c.first_bead; b <= c.last_bead; b++) {
        double len = std::sqrt(distance_squared(&knot.bead_positions[b], &knot.bead_positions[knot.next_bead[b]]));
        double dev = std::fabs(len / average - 1);
        if (dev > e) e = dev;
    }
    double ratio = m / e;
    print_format("%g %g  ratio is %f log(ratio) is %.2f ", e, m, ratio, std::log10(ratio));
    print_text(ratio > 1.1 ? "OK " : "bad ");
    print_std_string(last_loaded_file);
    print_text("\n");
    if (data_recording_on) data_set_double_field('q', std::log10(ratio));
    return ratio;
}

void thickness_command(const char* word) {
    if (!word) word = "";
    if (!std::strcmp(word, "alt")) {
        athickness_value();
        print_text("alt ");
        print_format("thickness = %f (from %d to %d)\n", thickness_best.separation, thickness_best.first,
                     thickness_best.second);
        record_separation();
    } else if (!std::strcmp(word, "setcyl")) {
        if (std::isnan(knot_thickness())) return;  // stopped: no partial value is shown or used
        set_parameter("cyl-rad", 0, thickness_best.separation / 2);
    } else if (!std::strcmp(word, "full")) {
        if (std::isnan(knot_thickness())) return;  // stopped: no partial value is shown or used
        const ThicknessBest& b = thickness_best;
        print_format("%f %d %d %f %f %f %f %f %f\n", b.separation, b.first, b.second, b.on_first.x, b.on_first.y,
                     b.on_first.z, b.on_second.x, b.on_second.y, b.on_second.z);
    } else {
        if (std::isnan(knot_thickness())) return;  // stopped: no partial value is shown or used
        print_format("thickness = %f (from %d to %d)\n", thickness_best.separation, thickness_best.first,
                     thickness_best.second);
        record_separation();
    }
}
