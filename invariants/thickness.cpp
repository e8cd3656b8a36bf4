// The thickness searches (the smallest separation of segments far enough apart to count) with the
// pair and the points that gave it, the brute-force form, the equilateral measure and the thickness
// command's texts.
#include <algorithm>
#include <atomic>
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
#include "model/segment_box_tree.h"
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
    // A very short first segment counts as its start, and the distance routine then gives no
    // points: the reported points are that start and its nearest point on b.
    Vec3 pa = a0, pb = b0;
    double d = closest_points_on_segments(&a0, &a1, &b0, &b1, &pa, &pb);
    Vec3 a_run = {a1.x - a0.x, a1.y - a0.y, a1.z - a0.z};
    if (vector_length(&a_run) < 1e-5) closest_point_on_segment(&pb, &a0, &b0, &b1);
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

// ---- The same search over a hierarchy of boxes in chain order.
//
// Every ordered test (a = i, b = j) the all-pairs search makes is made once, from segment i: a
// branch-and-bound descent over a tree whose leaves are runs of consecutive segments. A node is
// left out when its box lies farther from i's box than the best separation found so far (by more
// than rounding), when it lies wholly beyond one of the planes across i's ends, or when all its
// segments lie in i's chain window: the run after i (or before it) whose directions all make an
// angle well below a right angle with i's, so that b starts beyond a's end (or ends before a's
// start) by more than rounding and the pair test would reject the pair. The window is what makes
// a smooth knot refined far below its thickness cheap: the chain on either side of i, out to the
// thickness, is left out in a few nodes where it was met segment by segment. Ties keep the all-pairs search's pair: the first in its order, i.e. the least
// (separation, lower bead, higher bead, order of the two) over all the tests.

// The box tree with each position's unit direction and length, and per node the box of its
// directions and whether it holds a segment of length 0.
struct ChainTree : SegmentBoxTree {
    std::vector<Vec3> dir;       // per position: unit direction (zero for a zero-length segment)
    std::vector<double> len;
    std::vector<double> dbox;    // per node: lo xyz, hi xyz of the directions
    std::vector<char> degenerate;
};

// Least dot product of u with any direction in the node's box of directions.
inline double least_dot(const double* d, const Vec3& u) {
    return std::min(u.x * d[0], u.x * d[3]) + std::min(u.y * d[1], u.y * d[4]) + std::min(u.z * d[2], u.z * d[5]);
}

constexpr double kWindowCos = 1e-6;  // far above the rounding of the unit directions

void build_chain_tree(ChainTree& t) {
    build_segment_box_tree(t);
    const int m = static_cast<int>(t.seq.size());
    const Vec3* p = knot.bead_positions;
    t.dir.resize(static_cast<size_t>(m));
    t.len.resize(static_cast<size_t>(m));
    for (int k = 0; k < m; k++) {
        const int b = t.seq[static_cast<size_t>(k)];
        const Vec3& a = p[b];
        const Vec3& e = p[knot.next_bead[b]];
        Vec3 u = {e.x - a.x, e.y - a.y, e.z - a.z};
        const double l = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        t.len[static_cast<size_t>(k)] = l;
        t.dir[static_cast<size_t>(k)] = l > 0 ? Vec3{u.x / l, u.y / l, u.z / l} : Vec3{0, 0, 0};
    }
    t.dbox.assign(static_cast<size_t>(12 * t.leaves), 0);
    t.degenerate.assign(static_cast<size_t>(2 * t.leaves), 0);
    for (int node = 0; node < 2 * t.leaves; node++) {
        double* d = &t.dbox[static_cast<size_t>(6 * node)];
        d[0] = d[1] = d[2] = 1e300;
        d[3] = d[4] = d[5] = -1e300;
    }
    for (int k = 0; k < m; k++) {
        const int node = t.leaves + k / t.leaf_size;
        double* d = &t.dbox[static_cast<size_t>(6 * node)];
        const Vec3& u = t.dir[static_cast<size_t>(k)];
        const double c[3] = {u.x, u.y, u.z};
        for (int a = 0; a < 3; a++) d[a] = std::min(d[a], c[a]), d[a + 3] = std::max(d[a + 3], c[a]);
        if (!(t.len[static_cast<size_t>(k)] > 0)) t.degenerate[static_cast<size_t>(node)] = 1;
    }
    for (int node = t.leaves - 1; node >= 1; node--) {
        for (int a = 0; a < 6; a++) {
            const size_t x = static_cast<size_t>(6 * node + a), l = static_cast<size_t>(12 * node + a), r = l + 6;
            t.dbox[x] = a < 3 ? std::min(t.dbox[l], t.dbox[r]) : std::max(t.dbox[l], t.dbox[r]);
        }
        t.degenerate[static_cast<size_t>(node)] =
            t.degenerate[static_cast<size_t>(2 * node)] | t.degenerate[static_cast<size_t>(2 * node + 1)];
    }
}

// Whether segment k passes: its direction makes a dot product above kWindowCos with u.
inline bool passes(const ChainTree& t, int k, const Vec3& u) {
    if (!(t.len[static_cast<size_t>(k)] > 0)) return false;
    const Vec3& d = t.dir[static_cast<size_t>(k)];
    return d.x * u.x + d.y * u.y + d.z * u.z > kWindowCos;
}

// The window of a segment: the offsets [f_lo, f_hi] after it and [b_lo, b_hi] before it along its
// component whose pairs with it the pair test certainly rejects (empty when hi < lo).
struct Window {
    int f_lo = 1, f_hi = 0, b_lo = 1, b_hi = 0;
};

// How many of the positions from, from + step, ... (count of them) pass before the first that
// does not: whole nodes of the tree are taken at once where they pass.
int passing_run(const ChainTree& t, int from, int count, int step, const Vec3& u) {
    auto whole = [&](int nd) {
        return !t.degenerate[static_cast<size_t>(nd)] && least_dot(&t.dbox[static_cast<size_t>(6 * nd)], u) > kWindowCos;
    };
    int done = 0;
    while (done < count) {
        const int k = from + step * done;
        const bool aligned = step > 0 ? k % t.leaf_size == 0 : (k + 1) % t.leaf_size == 0;
        int node = t.leaves + k / t.leaf_size, span = t.leaf_size;
        if (!aligned || done + span > count || !whole(node)) {
            if (!passes(t, k, u)) return done;
            done++;
            continue;
        }
        // Climb while this node is the parent's first child in the walk's direction.
        while (node > 1 && (step > 0 ? node % 2 == 0 : node % 2 == 1) && done + 2 * span <= count && whole(node / 2))
            node /= 2, span *= 2;
        done += span;
    }
    return done;
}

// One side of the window of position q (step +1 after it, -1 before it): hi is how many
// segments pass, lo the least offset from which the segments between sum to more than margin
// along q's direction (lo > hi: no window).
void window_side(const ChainTree& t, int q, int step, double margin, int* lo, int* hi) {
    const int c = t.comp_of[static_cast<size_t>(q)];
    const int start = t.comp_start[static_cast<size_t>(c)], size = t.comp_size[static_cast<size_t>(c)];
    const Vec3& u = t.dir[static_cast<size_t>(q)];
    const int off = q - start;
    const bool closed = t.comp_closed[static_cast<size_t>(c)];
    const int direct = step > 0 ? size - 1 - off : off;
    const int most = closed ? size - 1 : direct;
    int run = passing_run(t, q + step, std::min(most, direct), step, u);
    if (run == direct && most > direct)
        run += passing_run(t, step > 0 ? start : start + size - 1, most - direct, step, u);
    *lo = 1, *hi = 0;
    double sum = 0;
    int lo_off = 1;
    while (lo_off <= run && (lo_off < 2 || !(sum > margin))) {
        const int at = start + ((off + step * lo_off) % size + size) % size;
        const Vec3& d = t.dir[static_cast<size_t>(at)];
        sum += t.len[static_cast<size_t>(at)] * (d.x * u.x + d.y * u.y + d.z * u.z - 1e-12);
        if (++lo_off > 64) return;
    }
    *lo = lo_off, *hi = run;
}

// Lexicographic order of the tests: the all-pairs search keeps the first of equal separations.
inline bool before(const ThicknessBest& x, const ThicknessBest& y) {
    if (x.separation != y.separation) return x.separation < y.separation;
    const int x0 = std::min(x.first, x.second), y0 = std::min(y.first, y.second);
    if (x0 != y0) return x0 < y0;
    const int x1 = std::max(x.first, x.second), y1 = std::max(y.first, y.second);
    if (x1 != y1) return x1 < y1;
    return (x.first > x.second) < (y.first > y.second);
}

bool search_tree(double rounding, ThicknessBest* out) {
    ChainTree t;
    build_chain_tree(t);
    const int m = static_cast<int>(t.seq.size());
    const Vec3* p = knot.bead_positions;
    const double margin = 2 * rounding;
    std::atomic<double> shared{std::numeric_limits<double>::infinity()};
    constexpr int kRows = 256;
    const int blocks = (m + kRows - 1) / kRows;
    std::vector<ThicknessBest> found(static_cast<size_t>(blocks));
    ProgressMeter progress(blocks);
    auto block = [&](int k) {
        ThicknessBest best;
        std::vector<int> stack;
        const int first = k * kRows, end = std::min(m, first + kRows);
        for (int q = first; q < end; q++) {
            const int i = t.seq[static_cast<size_t>(q)];
            const int c = t.comp_of[static_cast<size_t>(q)];
            const int size = t.comp_size[static_cast<size_t>(c)];
            Window w;
            if (t.len[static_cast<size_t>(q)] > 0) {
                window_side(t, q, +1, margin, &w.f_lo, &w.f_hi);
                window_side(t, q, -1, margin, &w.b_lo, &w.b_hi);
            }
            // Whether the positions [a, b] of component c all lie in the window.
            auto in_window = [&](int a, int b) {
                const int oa = ((a - q) % size + size) % size, ob = oa + (b - a);
                if (oa >= w.f_lo && ob <= w.f_hi) return true;
                const int ra = ((q - b) % size + size) % size, rb = ra + (b - a);
                return ra >= w.b_lo && rb <= w.b_hi;
            };
            double lo[3], hi[3];
            segment_box(i, lo, hi);
            auto gap = [&](int node) { return node_gap(t, node, lo, hi); };
            // The slab between the planes through i's ends across its direction: a node lying
            // wholly beyond one of them (by more than rounding) holds only pairs the test rejects.
            const Vec3& u = t.dir[static_cast<size_t>(q)];
            const Vec3& a0 = p[i];
            const double L = t.len[static_cast<size_t>(q)];
            auto off_slab = [&](int node) {
                if (!(L > 0)) return false;
                const double* b = &t.box[static_cast<size_t>(6 * node)];
                const double uc[3] = {u.x, u.y, u.z}, ac[3] = {a0.x, a0.y, a0.z};
                double least = 0, most = 0;
                for (int a = 0; a < 3; a++) {
                    const double x = uc[a] * (b[a] - ac[a]), y = uc[a] * (b[a + 3] - ac[a]);
                    least += std::min(x, y), most += std::max(x, y);
                }
                return least > L + rounding || most < -rounding;
            };
            auto skip = [&](int node) {
                if (gap(node) - rounding > std::min(best.separation, shared.load(std::memory_order_relaxed))) return true;
                if (off_slab(node)) return true;
                int a, b;
                node_span(t, node, &a, &b);
                if (a >= m) return true;
                return t.comp_of[static_cast<size_t>(a)] == c && t.comp_of[static_cast<size_t>(b)] == c && in_window(a, b);
            };
            stack.clear();
            stack.push_back(1);
            while (!stack.empty()) {
                const int node = stack.back();
                stack.pop_back();
                if (skip(node)) continue;
                if (node >= t.leaves) {
                    const int a = (node - t.leaves) * t.leaf_size, b = std::min(m, a + t.leaf_size);
                    for (int r = a; r < b; r++) {
                        const int j = t.seq[static_cast<size_t>(r)];
                        if (j == i) continue;
                        if (!walked_pair(std::min(i, j), std::max(i, j), t.comp_of_bead)) continue;
                        if (t.comp_of[static_cast<size_t>(r)] == c && in_window(r, r)) continue;
                        ThicknessBest one;
                        thickness_pair_test(p[i], p[knot.next_bead[i]], p[j], p[knot.next_bead[j]], &one, i, j);
                        if (one.first >= 0 && before(one, best)) {
                            best = one;
                            double s = shared.load(std::memory_order_relaxed);
                            while (one.separation < s && !shared.compare_exchange_weak(s, one.separation)) {
                            }
                        }
                    }
                    continue;
                }
                const int l = 2 * node, r = l + 1;
                if (gap(l) <= gap(r)) stack.push_back(r), stack.push_back(l);
                else stack.push_back(l), stack.push_back(r);
            }
        }
        found[static_cast<size_t>(k)] = best;
        progress.advance();
    };
    if (!blocks_in_waves(blocks, block, "thickness")) return false;
    progress.finish();
    ThicknessBest best;
    for (const ThicknessBest& f : found)
        if (f.first >= 0 && before(f, best)) best = f;
    *out = best;
    return true;
}

double tree_thickness() {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double total = 0, largest = 0;
    int count = 0;
    for_each_segment([&](int b, int) {
        const Vec3& a = knot.bead_positions[b];
        const Vec3& e = knot.bead_positions[knot.next_bead[b]];
        for (const Vec3* v : {&a, &e}) {
            lo[0] = std::min(lo[0], v->x), hi[0] = std::max(hi[0], v->x);
            lo[1] = std::min(lo[1], v->y), hi[1] = std::max(hi[1], v->y);
            lo[2] = std::min(lo[2], v->z), hi[2] = std::max(hi[2], v->z);
            largest = std::max({largest, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
        }
        total += std::sqrt(distance_squared(&a, &e));
        count++;
    });
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Small knots, and coordinates that are not all finite, go through every pair.
    if (count < 512 || !std::isfinite(span) || !std::isfinite(total) || !(total > 0)) return all_pairs_thickness();
    // What a computed distance may lie below the true one, and a box distance above it.
    const double rounding = 1e-9 * (1 + largest);
    ThicknessBest best;
    if (!search_tree(rounding, &best)) {
        thickness_best = ThicknessBest{};
        return std::numeric_limits<double>::quiet_NaN();
    }
    thickness_best = best;
    return best.separation;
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

double knot_thickness() { return tree_thickness(); }
double all_pairs_knot_thickness() { return all_pairs_thickness(); }

double athickness_value() {
    if (knot.component_count <= 1) return knot_thickness();
    thickness_best = ThicknessBest{};
    // Every segment of the last component against every other: minutes on a long link, so it may be stopped (NaN).
    if (!for_each_segment_pair_with_last_component_while(
            [](int i, int, int j, int) { test_both_orders(i, j, &thickness_best); },
            [] { return long_loop_may_go_on("thickness"); }))
        return std::numeric_limits<double>::quiet_NaN();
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

// Whether a thickness search gave a value to show: a stopped one gives none (its message was
// said), nor does a knot without two segments that are not neighbours (said here): its value is
// only the search's starting bound.
static bool thickness_found(double value) {
    if (std::isnan(value)) return false;
    if (thickness_best.first < 0) {
        report_message("!no thickness: the knot has no two segments that are not neighbours");
        return false;
    }
    return true;
}

void thickness_command(const char* word) {
    if (!word) word = "";
    if (!std::strcmp(word, "alt")) {
        if (!thickness_found(athickness_value())) return;
        print_text("alt ");
        print_format("thickness = %f (from %d to %d)\n", thickness_best.separation, thickness_best.first,
                     thickness_best.second);
        record_separation();
    } else if (!std::strcmp(word, "setcyl")) {
        if (!thickness_found(knot_thickness())) return;
        set_parameter("cyl-rad", 0, thickness_best.separation / 2);
    } else if (!std::strcmp(word, "full")) {
        if (!thickness_found(knot_thickness())) return;
        const ThicknessBest& b = thickness_best;
        print_format("%f %d %d %f %f %f %f %f %f\n", b.separation, b.first, b.second, b.on_first.x, b.on_first.y,
                     b.on_first.z, b.on_second.x, b.on_second.y, b.on_second.z);
    } else {
        if (!thickness_found(knot_thickness())) return;
        print_format("thickness = %f (from %d to %d)\n", thickness_best.separation, thickness_best.first,
                     thickness_best.second);
        record_separation();
    }
}
