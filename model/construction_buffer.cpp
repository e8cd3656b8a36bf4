// Owns the contract by which constructors add components: reserve room, write beads after the last
// bead, append. It keeps no state of its own; the free room is the arrays beyond the counts.
#include "model/construction_buffer.h"

#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/auto_colour.h"
#include "model/knot_arrays.h"

// The allocator keeps the knot in place when it grows the arrays, so the knot after the call is
// the knot before it, also when the components are refused after the bead arrays grew.
int reserve_for_construction(int beads, int components, int replace) {
    if (beads < 0) {
        report_message("!too few new beads");
        return 0;
    }
    if (components < 0) {
        report_message("!too few new components");
        return 0;
    }
    // Totals in 64 bits: a request near INT_MAX must be refused, not wrap round to a small number.
    long long total = static_cast<long long>(beads) + (replace ? 0 : knot.bead_count);
    if (total > knot.bead_capacity) {
        if (total >= 2LL * knot.bead_capacity) {
            report_format("!too many beads (%lld) to make construction", total);
            return 0;
        }
        if (!allocate_beads(static_cast<int>(total) + 1022, 1)) return 0;
    }
    long long totalc = static_cast<long long>(components) + (replace ? 0 : knot.component_count);
    if (totalc < knot.component_capacity) return 1;
    if (totalc < 2LL * knot.component_capacity) return allocate_components(static_cast<int>(totalc) + 102, 1) ? 1 : 0;
    report_format("!too many components (%lld) to make construction", totalc);
    return 0;
}

void make_one_component(int n) {
    knot.bead_count = n > 0 ? n : 0;
    knot.component_count = n > 0 ? 1 : 0;
    if (n > 0) {
        knot.component_table[0].first_bead = 0;
        knot.component_table[0].last_bead = n - 1;
    }
    rebuild_bead_links();
}

void append_component(int n, int closed) {
    int first = knot.bead_count;
    knot.bead_count += n;
    int k = knot.component_count;
    knot.component_count += 1;
    ComponentRecord& record = knot.component_table[k];
    record.first_bead = first;
    record.last_bead = knot.bead_count - 1;
    record.closed = closed;
    record.name[0] = '\0';
    // An empty component has no beads to link; linking it would write before its first bead.
    if (n > 0) rebuild_component_links(k);
    params.locdirty = 1;
    params.dirty = 1;
    if (params.auto_colour) auto_colour_components();
    knot_changed();
}

int begin_construction(int new_beads, int new_components) {
    if (!reserve_for_construction(new_beads, new_components, params.new_)) return 0;
    save_undo_state();
    if (params.new_) delete_component(0, "all", 1);
    return 1;
}
