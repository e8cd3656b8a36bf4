// Bead deletion guarded by the collision test, and the segment-pair listings and distance
// histogram of the pairs command. Never calls knot_changed: the callers do.
#include "dynamics/bead_deletion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/command.h"
#include "core/geometry.h"
#include "core/interrupt_check.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/segment_pair_rows.h"
#include "model/tangle_holders.h"

int component_of_bead(int bead) { return component_holding_bead(bead); }

int move_bead_to_base(int b, int c) {
    Vec3* pos = knot.bead_positions;
    const int nb = knot.next_bead[b], pb = knot.prev_bead[b];
    const Vec3 old = pos[b];
    Vec3 m, d;
    midpoint(&m, &pos[nb], &pos[pb]);
    subtract_vectors(&d, &m, &old);
    const double length = vector_length(&d);
    // A step of max-dr or less would never reach the midpoint; refusing keeps the knot as it is.
    if (!(params.max_dr > 0)) return 0;
    if (length > 0) {
        Vec3 step;
        mult_vector(&step, &d, params.max_dr / length);
        for (double t = params.max_dr; t <= length + params.max_dr; t += params.max_dr) {
            // A bead far from its neighbours' midpoint (after a wide jitter) takes that distance
            // over max-dr steps, each testing the whole knot: an interrupt keeps the bead.
            if (!long_loop_may_go_on("bead deletion")) {
                pos[b] = old;
                return 0;
            }
            params.locdirty = 1;
            params.dirty = 1;
            add_vector(&pos[b], &pos[b], &step);
            if (!move_keeps_clearance(pos[b], b, nb, c) || !move_keeps_clearance(pos[b], b, pb, c)) {
                pos[b] = old;
                return 0;
            }
            if (params.animal) draw_view_window_now();
        }
    }
    if (move_keeps_clearance(m, b, nb, c) && move_keeps_clearance(m, b, pb, c)) return 1;
    pos[b] = old;
    return 0;
}

static bool held_by_tangle_holder(int b) {
    for (int h = 0; h < tangle_holder_count; h++)
        for (int v : tangle_holders[h].beads)
            if (v == b) return true;
    return false;
}

// Moves entries b+1 .. bead_count-1 of a per-bead array down by one.
template <class T>
static void close_gap(T* array, int b) {
    if (!array) return;
    std::memmove(&array[b], &array[b + 1], static_cast<size_t>(knot.bead_count - 1 - b) * sizeof(T));
}

int delete_bead_checked(int b, int unchecked) {
    if (b < 0 || b >= knot.bead_count) return 0;
    save_undo_state();
    int c = component_of_bead(b);
    if (params.Debug) std::fprintf(stderr, "Trying to delete bead #%d.\n", b);
    ComponentRecord& r = knot.component_table[c];
    if (r.last_bead - r.first_bead < params.dbmin) return 0;
    // A bead a tangle holder names stays; asked before the slide so a refusal leaves it in place.
    if (held_by_tangle_holder(b)) return 0;
    bool open_end = !r.closed && (b == r.first_bead || b == r.last_bead);
    if (!unchecked && !open_end && !move_bead_to_base(b, c)) return 0;
    // Every per-bead array moves down with the positions, so velocities, masses, cluster marks,
    // the saved positions (the reference of rmsgo and of drags) and the anchors stay with their
    // beads.
    motion_written();
    close_gap(knot.bead_positions, b);
    close_gap(knot.bead_velocities, b);
    close_gap(knot.bead_forces, b);
    close_gap(knot.bead_masses, b);
    close_gap(knot.saved_bead_positions, b);
    close_gap(knot.cluster_ids, b);
    if (anchor_points && anchor_points != knot.saved_bead_positions && b < anchor_capacity) {
        int n = std::min(anchor_capacity, knot.bead_count);
        std::memmove(&anchor_points[b], &anchor_points[b + 1], static_cast<size_t>(n - 1 - b) * sizeof(Vec3));
    }
    for (int h = 0; h < tangle_holder_count; h++)
        for (int& v : tangle_holders[h].beads)
            if (v > b) v--;
    for (int k = c + 1; k < knot.component_count; k++) {
        knot.component_table[k].first_bead--;
        knot.component_table[k].last_bead--;
    }
    r.last_bead--;
    knot.bead_count--;
    rebuild_bead_links();
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

int delete_bead(int b) { return delete_bead_checked(b, 0); }

std::vector<int> segment_distance_counts(int n, double s) {
    // Each block of rows counts into its own bins; the bins are then added, so the counts do not
    // depend on how many threads ran.
    static std::vector<PairRow> rows;
    const int nrows = build_pair_rows(rows);
    const Vec3* pos = knot.bead_positions;
    const int* next = knot.next_bead;
    const double inverse = 1.0 / s;
    auto count_row = [&](int r, std::vector<int>& counts) {
        auto visit = [&](int i, int j) {
            Vec3 a, b;
            double d = closest_points_on_segments(&pos[i], &pos[next[i]], &pos[j], &pos[next[j]], &a, &b);
            double bin = d * inverse;
            counts[bin >= n ? n : static_cast<int>(bin)]++;
        };
        for_each_pair_of_row(rows[r], visit);
    };
    std::vector<int> total(static_cast<size_t>(n) + 1, 0);
    // Bins for every block would take too much room for many bins on a long knot: one pass then.
    if (static_cast<double>(block_count(nrows)) * (n + 1) > (1 << 22)) {
        for (int r = 0; r < nrows; r++) count_row(r, total);
        return total;
    }
    std::vector<std::vector<int>> partial(block_count(nrows));
    auto block = [&](int blk, int first, int end) {
        std::vector<int> counts(static_cast<size_t>(n) + 1, 0);
        for (int r = first; r < end; r++) count_row(r, counts);
        partial[blk] = std::move(counts);
    };
    for_each_row_block(nrows, block);
    for (const std::vector<int>& c : partial)
        for (size_t k = 0; k < c.size(); k++) total[k] += c[k];
    return total;
}

// Distances of every non-adjacent segment pair counted in bins of the given size; the last bin
// takes everything from n * size on.
static void distance_histogram(int k, int argc, double size) {
    int n = argc < 2 ? 10 : (k > 2 ? k : 2);
    double s = argc >= 3 ? size : params.close;
    if (!(s > 0)) {
        report_formatted_double("!Bad value of %f for bin size.", s);
        return;
    }
    if (n > 10000) {
        report_message("!Too many bins.");
        return;
    }
    print_format("Using %d + 1 bins of size %f.\n", n, s);
    const std::vector<int> counts = segment_distance_counts(n, s);
    for (int c : counts) print_format("%d ", c);
    print_text("\n");
}

void pairs_command_body(const char* word, int k, int argc, double size) {
    // Both walk every pair of segments (minutes on a long knot), so they may be stopped.
    auto go_on = [] { return long_loop_may_go_on("pairs"); };
    if (match_abbrev(word, "list")) {
        // The list is the walk itself: a stopped one has printed the rows before the stop.
        for_each_segment_pair_while(print_segment_pair, go_on);
    } else if (match_abbrev(word, "nonadj")) {
        // The partners are printed once the walk is whole: a stopped one prints only its stop message.
        std::vector<std::pair<int, int>> partners;
        auto note = [&](int i, int ci, int j, int cj) {
            if (i == k) partners.emplace_back(j, cj);
            else if (j == k) partners.emplace_back(i, ci);
        };
        if (!for_each_segment_pair_while(note, go_on)) return;
        print_format("Cylinder %d is non-adjacent to:\n", k);
        for (const auto& p : partners) print_format("%d in comp %d\n", p.first, p.second);
    } else if (match_abbrev(word, "dhist")) {
        distance_histogram(k, argc, size);
    } else {
        report_message("!Unknown option (choose from: list nonadj dhist");
    }
}
