// Copies the strands and loops of the top tangles into the current knot (the Arena), replacing
// it, and completes the records of a template placement. The knot changes only after every check.
#include "tangles/tangle_copy.h"

#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "model/bead_operations.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_modifications.h"
#include "model/knot_memory.h"
#include "model/tangle_holders.h"
#include "model/transformations.h"
#include "tangles/placed_tangles.h"
#include "tangles/tangle_calculator.h"
#include "tangles/tangle_stack.h"

// Walks the strand or loop through b from the end strand_start reaches, clearing marks; with
// write set, the positions go after the knot's last bead and the placement records are summed.
// At most `room` beads are taken, so a walk that strays outside the marked beads cannot run past
// the arrays. Returns the bead count; *closed tells whether the walk came back to its start.
static int walk_component(TangleBead* b, bool write, int room, bool* closed) {
    TangleBead* start = strand_start(b);
    if (!start) start = b;
    const TangleBead* previous = nullptr;
    TangleBead* bead = start;
    int n = 0;
    *closed = false;
    while (bead && n < room) {
        if (write) {
            knot.bead_positions[knot.bead_count + n] = bead->position;
            int k = bead->placed_index;
            if (k > 0 && k <= static_cast<int>(placed_tangles.size())) {
                PlacedTangle& record = placed_tangles[k - 1];
                record.bead_count++;
                add_vector(&record.centre, &record.centre, &bead->position);
            }
        }
        bead->mark = 0;
        n++;
        TangleBead* step = other_neighbour(bead, previous);
        previous = bead;
        bead = step;
        if (bead == start) {
            *closed = true;
            break;
        }
    }
    return n;
}

// Components appear in the order their first marked bead is found (top tangle first, each
// tangle's beads in creation order); each open one runs from the end strand_start reaches.
void copy_tangles_to_arena(int n) {
    if (!tangle_stack.count) {
        report_message("!no tangles on tangle stack");
        return;
    }
    if (n < 1) return;  // nothing to copy: the knot stays
    if (tangle_stack.count < n) {
        report_message("!too few tangles to perform operation");
        return;
    }
    int total = mark_beads_in_tangles(tangle_stack.top, n);
    if (total > knot.bead_capacity) {
        report_format("!too many beads (%d) in tangle", total);
        return;
    }
    // A first walk counts the components, so the table can grow (or the copy be refused) before
    // the knot is touched.
    int components = 0, left = total;
    bool closed = false;
    while (TangleBead* b = find_first_marked_bead_in_tangles(tangle_stack.top, n)) {
        left -= walk_component(b, false, left > 0 ? left : 1, &closed);
        components++;
    }
    if (!reserve_for_construction(total, components, 1)) return;
    mark_beads_in_tangles(tangle_stack.top, n);

    for (PlacedTangle& record : placed_tangles) {
        record.bead_count = 0;
        zero_vector(&record.centre);
    }
    delete_component(0, "all", 1); // stores the undo snapshot first
    left = total;
    while (left > 0) {
        TangleBead* b = find_first_marked_bead_in_tangles(tangle_stack.top, n);
        if (!b) break;
        int beads = walk_component(b, true, left, &closed);
        left -= beads;
        append_component(beads, closed ? 1 : 0);
    }
    for (int k = 0; k < n; k++) pop_tangle();

    rebuild_bead_links();
    Vec3 max_before{0, 0, 0}, min_before{0, 0, 0};
    if (knot.bead_count) bounding_box(&max_before, &min_before);
    if (!tangle_template_copy()) centre_knot();
    if (!placed_tangles.empty()) {
        Vec3 max_after = max_before, min_after = min_before, shift;
        if (knot.bead_count) bounding_box(&max_after, &min_after);
        subtract_vectors(&shift, &min_after, &min_before);
        for (PlacedTangle& record : placed_tangles) {
            if (record.bead_count < 1) continue;
            mult_vector(&record.centre, &record.centre, 1.0 / record.bead_count);
            add_vector(&record.centre, &record.centre, &shift);
        }
    }
    knot_changed();
    tangle_holder_count = 0;
    if (params.tgas) split_cylinders("", 0, 0, 1, params.tgvas);
    if (params.tgfuzz > 0) jitter_beads_default(1, params.tgfuzz);
    if (tcalc_mode_active)
        print_std_string("copied to Arena: " + pluralize(knot.component_count, "component") + ", " +
                         pluralize(knot.bead_count, "bead") + "\n");
}
