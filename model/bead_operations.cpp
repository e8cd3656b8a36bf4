// Collapsing straight runs, splitting segments by new beads and renumbering the beads into
// component order. Every operation here keeps the per-bead arrays in step with the positions.
#include "model/bead_operations.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/construction_buffer.h"
#include "core/command.h"
#include "core/geometry.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_measures.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/knot_hooks.h"

static std::vector<int32_t> marks;
static std::vector<double> mass_scratch;
static std::vector<int8_t> cluster_scratch;

int32_t* bead_marks() {
    size_t slots = static_cast<size_t>(knot.bead_capacity) + 5;
    if (marks.size() < slots) marks.resize(slots, 0);
    return marks.data();
}

static int32_t* cleared_marks() {
    int32_t* m = bead_marks();
    std::memset(m, 0, static_cast<size_t>(knot.bead_count) * sizeof(int32_t));
    return m;
}

void reset_new_bead_state(int from) {
    // Slots below motion_zero_below hold zero motion already: a large refinement into fresh
    // arrays leaves their pages untouched.
    for (int b = from < 0 ? 0 : from; b < knot.bead_count; b++) {
        if (b >= knot.motion_zero_below) {
            zero_vector(&knot.bead_velocities[b]);
            zero_vector(&knot.bead_forces[b]);
        }
        knot.bead_masses[b] = 1.0;
        if (knot.cluster_ids) knot.cluster_ids[b] = 0;
    }
}

// ---- Removal ----

// Copies bead `from` with all its state to slot `to` (to <= from).
static void move_bead(int to, int from) {
    if (to == from) return;
    motion_written();
    knot.bead_positions[to] = knot.bead_positions[from];
    knot.bead_velocities[to] = knot.bead_velocities[from];
    knot.bead_forces[to] = knot.bead_forces[from];
    knot.bead_masses[to] = knot.bead_masses[from];
    if (knot.cluster_ids) knot.cluster_ids[to] = knot.cluster_ids[from];
}

static int unmarked_beads(const int32_t* m, const ComponentRecord& r) {
    int s = 0;
    for (int b = r.first_bead; b <= r.last_bead; b++) s += m[b] == 0;
    return s;
}

bool compact_marked_beads() {
    int32_t* m = bead_marks();
    // Checked before anything moves, so a refusal leaves the knot whole.
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (!r.closed && unmarked_beads(m, r) < 2) {
            report_message("!open component collapsed to less than 2 beads!!  this can't happen!!");
            return false;
        }
    }
    int out = 0;
    for (int c = 0; c < knot.component_count; c++) {
        ComponentRecord& r = knot.component_table[c];
        // A closed component may not fall below three beads: it keeps them all.
        const bool keep_all = r.closed && unmarked_beads(m, r) <= 2;
        const int first = out;
        for (int b = r.first_bead; b <= r.last_bead; b++)
            if (keep_all || m[b] == 0) move_bead(out++, b);
        r.first_bead = first;
        r.last_bead = out - 1;
    }
    knot.bead_count = out;
    params.locdirty = 1;
    params.dirty = 1;
    rebuild_bead_links();
    return true;
}

// A bead is on a straight run when its interior angle (180 for collinear neighbours) exceeds the
// threshold. Odd beads are never removed, so no two neighbours go together.
void collapse_edges(int argc, double angle) {
    int32_t* m = cleared_marks();
    const double threshold = argc < 2 ? 179.9 : angle;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        const int end = r.closed ? r.last_bead : knot.prev_bead[r.last_bead];
        for (int k = r.first_bead; k <= end; k++) {
            const int b = knot.next_bead[k];
            if (angle_at_bead(b) > threshold) m[b] = 1;
        }
    }
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (!r.closed) m[r.first_bead] = m[r.last_bead] = 0;
    }
    int count = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        if (b & 1) m[b] = 0;
        count += m[b] != 0;
    }
    if (count < 1) {
        print_text("no edges collapsed\n");
        return;
    }
    print_format("collapsing edges by removing %d bead%s\n", count, count > 1 ? "s" : "");
    compact_marked_beads();
}

// ---- Insertion and renumbering ----

void insert_beads_in_segment(int b, int nb, int k, int at) {
    if (k < 1) return;
    const double t = 1.0 / (k + 1);
    motion_written();
    for (int i = 0; i < k; i++) {
        const int bead = at + i;
        const double f = (i + 1) * t;
        interpolate_vectors(&knot.bead_positions[bead], &knot.bead_positions[b], &knot.bead_positions[nb], f);
        interpolate_vectors(&knot.bead_velocities[bead], &knot.bead_velocities[b], &knot.bead_velocities[nb], f);
        zero_vector(&knot.bead_forces[bead]);
        knot.bead_masses[bead] = lerp(knot.bead_masses[b], knot.bead_masses[nb], f);
        if (knot.cluster_ids) knot.cluster_ids[bead] = 0;
        knot.prev_bead[bead] = i == 0 ? b : bead - 1;
        knot.next_bead[bead] = i == k - 1 ? nb : bead + 1;
    }
    knot.next_bead[b] = at;
    knot.prev_bead[nb] = at + k - 1;
}

// new_index[old] tells where each bead goes; the Vec3 arrays pass through the scratch storage.
static void reorder_vectors(Vec3* data, const int32_t* new_index, int n) {
    Vec3* scratch = knot.saved_bead_positions;
    for (int b = 0; b < n; b++) scratch[new_index[b]] = data[b];
    std::memcpy(data, scratch, static_cast<size_t>(n) * sizeof(Vec3));
}

bool montonize() {
    const int n = knot.bead_count;
    // The new index of each old bead is written over the prev links, which are rebuilt after.
    int32_t* new_index = knot.prev_bead;
    const int held = held_bead();
    int index = 0, picked = held;
    bool broken = false;
    for (int c = 0; c < knot.component_count && !broken; c++) {
        ComponentRecord& r = knot.component_table[c];
        const int start = r.first_bead, first = index;
        int b = start;
        do {
            if (b < 0 || b >= n || index >= n) {
                broken = true;
                break;
            }
            new_index[b] = index;
            if (b == held) picked = index;
            index++;
            b = knot.next_bead[b];
        } while (b != start);
        r.first_bead = first;
        r.last_bead = index - 1;
    }
    if (broken || index != n) {
        print_format("montonize(): index (%d) != number_of_beads (%d)\n", index, n);
        execute_command_line("delete all");
        return false;
    }
    motion_written();
    reorder_vectors(knot.bead_positions, new_index, n);
    reorder_vectors(knot.bead_velocities, new_index, n);
    reorder_vectors(knot.bead_forces, new_index, n);
    mass_scratch.resize(static_cast<size_t>(n));
    for (int b = 0; b < n; b++) mass_scratch[new_index[b]] = knot.bead_masses[b];
    std::memcpy(knot.bead_masses, mass_scratch.data(), static_cast<size_t>(n) * sizeof(double));
    // Cluster marks follow their beads too: left behind they would name beads of other segments.
    if (knot.cluster_ids) {
        cluster_scratch.resize(static_cast<size_t>(n));
        for (int b = 0; b < n; b++) cluster_scratch[new_index[b]] = knot.cluster_ids[b];
        std::memcpy(knot.cluster_ids, cluster_scratch.data(), static_cast<size_t>(n));
    }
    set_held_bead(picked);
    rebuild_bead_links();
    return true;
}

// ---- Splitting ----

// Beads after subdividing every edge into `count`: n·count for a closed component of n beads,
// (n-1)·count + 1 for an open one.
static long long beads_after_subdivision(int count) {
    long long total = 0;
    for (int c = 0; c < knot.component_count; c++) {
        long long n = component_bead_count(c);
        total += knot.component_table[c].closed ? n * count : (n - 1) * count + 1;
    }
    return total;
}

static int clamp_to_int(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

static void split_redux(int count) {
    if (count < 2) {
        report_message("!provide a splitting value of at least 2");
        return;
    }
    // The result must fit the arrays: grow them first, or refuse before anything changes.
    if (!reserve_for_construction(clamp_to_int(beads_after_subdivision(count)), 0, 1)) return;
    save_undo_state();
    Knot k;
    k.copyFromGlobalKnot();
    k.subdivideEdges(count);
    const int old_count = knot.bead_count;
    if (k.copyToGlobalKnot()) reset_new_bead_state(old_count);
    params.locdirty = 1;
    params.dirty = 1;
}

// Both segments of every non-adjacent pair that lie within stuthresh of each other.
static void mark_stuck_segments(int32_t* m) {
    const Vec3* pos = knot.bead_positions;
    for_each_segment_pair([&](int i, int, int j, int) {
        Vec3 a, b;
        double d = closest_points_on_segments(&pos[i], &pos[knot.next_bead[i]], &pos[j], &pos[knot.next_bead[j]], &a, &b);
        if (d <= params.stuthresh) {
            m[i] = m[j] = 1;
            if (params.itstuck >= 1) params.ittarget = params.iteration + params.itstuck;
        }
    });
}

// The segments on both sides of the `rounds` beads of largest force. Each round zeroes the force
// it found, so the next finds another; after every force is zero the rounds change nothing.
static void mark_largest_forces(int32_t* m, int rounds) {
    if (rounds > knot.bead_count) rounds = knot.bead_count;
    for (int r = 0; r < rounds; r++) {
        int best = 0;
        double best_length = -1;
        for (int b = 0; b < knot.bead_count; b++) {
            double l = vector_length_squared(&knot.bead_forces[b]);
            if (l > best_length) {
                best_length = l;
                best = b;
            }
        }
        m[best] = 1;
        m[knot.prev_bead[best]] = 1;
        zero_vector(&knot.bead_forces[best]);
    }
}

// Each segment gets |segment| / L new beads, truncated; no marks for L <= 0.
static void mark_by_length(int32_t* m, double length) {
    if (!(length > 0)) return;
    const Vec3* pos = knot.bead_positions;
    for_each_segment([&](int b, int) {
        double k = vector_distance(&pos[b], &pos[knot.next_bead[b]]) / length;
        m[b] = k >= INT_MAX ? INT_MAX : static_cast<int32_t>(k);
    });
}

void split_cylinders(const char* word, int index, int count, int argc, double length) {
    if (match_abbrev(word, "redux")) {
        split_redux(index);
        return;
    }
    if (knot.bead_count < 1 || knot.bead_count > params.maxsplit) return;
    int32_t* m = cleared_marks();
    if (match_abbrev(word, "stuck")) {
        if (moves_refused_last_step() < 1) return;
        mark_stuck_segments(m);
    } else if (match_abbrev(word, "cylinder")) {
        if (index < 0 || index >= knot.bead_count || argc < 2) {
            print_text("split cyl <<cylinder number>> [<<number new beads>>]\n");
            return;
        }
        m[index] = argc >= 3 ? count : 1;
    } else if (match_abbrev(word, "maxaccel")) {
        mark_largest_forces(m, argc >= 2 ? index : 1);
    } else if (match_abbrev(word, "smaxaccel")) {
        if (moves_refused_last_step() < 1) {
            print_text("ignoring...\n");
            return;
        }
        mark_largest_forces(m, argc >= 2 ? index : 1);
    } else if (argc == 1) {
        mark_by_length(m, length);
    } else {
        for_each_segment([&](int b, int) { m[b] = 1; });
    }
    // An open component has no segment after its last bead; a component holding glued beads
    // keeps its beads where the clusters expect them.
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (!r.closed) m[r.last_bead] = 0;
        if (knot.cluster_count > 0 && knot.cluster_ids) {
            bool clustered = false;
            for (int b = r.first_bead; b <= r.last_bead && !clustered; b++) clustered = knot.cluster_ids[b] != 0;
            if (clustered)
                for (int b = r.first_bead; b <= r.last_bead; b++) m[b] = 0;
        }
    }
    long long sum = 0;
    for (int b = 0; b < knot.bead_count; b++) sum += m[b];
    if (sum < 1) return;
    if (!reserve_for_construction(clamp_to_int(sum), 0, 0)) return;
    m = bead_marks(); // growth may have moved the marks with the arrays' capacity
    save_undo_state();
    const double shortest = params.minsplitfactor * params.close;
    int at = knot.bead_count;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            const int k = m[b];
            if (k < 1) continue;
            const int nb = knot.next_bead[b];
            Vec3 d;
            subtract_vectors(&d, &knot.bead_positions[nb], &knot.bead_positions[b]);
            if (vector_length(&d) / (k + 1) <= shortest) continue;
            insert_beads_in_segment(b, nb, k, at);
            at += k;
        }
    }
    knot.bead_count = at;
    montonize();
    params.dirty = 1;
}

void split_cylinders(const char* keyword, int index, int flag, int value) {
    split_cylinders(keyword, index, flag, value, 0.0);
}
