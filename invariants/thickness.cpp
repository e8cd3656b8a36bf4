// The thickness searches (the smallest separation of segments far enough apart to count) with the
// pair and the points that gave it, the brute-force form, the equilateral measure and the thickness
// command's texts.
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

#include "core/interrupt_check.h"
#include "core/data_record.h"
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

double knot_thickness() { return all_pairs_thickness(); }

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
    for (int i = c.first_bead; i <= c.last_bead; i++) {
        if (!long_loop_may_go_on("othickness")) return;
        for (int j = c.first_bead; j <= c.last_bead; j++) {
            if (i == j || j == next[i] || i == next[j]) continue;
            thickness_pair_test(p[i], p[next[i]], p[j], p[next[j]], &best, i, j);
        }
    }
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
