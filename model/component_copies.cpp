// Duplicating components and reaping the open ones. Copies go through the construction buffer,
// so they grow the arrays or refuse before anything changes.
#include "model/component_copies.h"

#include <cstring>
#include <memory>

#include "model/construction_buffer.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/auto_colour.h"
#include "model/knot_arrays.h"

// Appends one copy of component c, shifted by (dofx, dofy, dofz), with its whole record.
// No undo snapshot and no knot_changed.
static void duplicate_component(int c) {
    if (knot.component_count < 1) {
        report_message("!duplicate: nothing to duplicate");
        return;
    }
    if (c < 0 || c >= knot.component_count) {
        report_formatted_int("!duplicate: illegal value (%d) for parameter", c);
        return;
    }
    const int n = component_bead_count(c);
    if (!reserve_for_construction(n, 1, 0)) return;
    const int from = knot.component_table[c].first_bead;
    const int to = knot.bead_count;
    const Vec3 offset{params.dofx, params.dofy, params.dofz};
    for (int k = 0; k < n; k++) {
        add_vector(&knot.bead_positions[to + k], &knot.bead_positions[from + k], &offset);
        zero_vector(&knot.bead_velocities[to + k]);
        zero_vector(&knot.bead_forces[to + k]);
        knot.bead_masses[to + k] = knot.bead_masses[from + k];
        if (knot.cluster_ids) knot.cluster_ids[to + k] = 0;
    }
    ComponentRecord& copy = knot.component_table[knot.component_count];
    copy = knot.component_table[c];
    copy.first_bead = to;
    copy.last_bead = to + n - 1;
    knot.bead_count += n;
    rebuild_component_links(knot.component_count);
    knot.component_count++;
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
    params.dirty = 1;
}

void duplicate_components(const char* word, int index, int) {
    if (std::strcmp(word, "all") == 0) {
        const int present = knot.component_count;
        if (present < 1) duplicate_component(0);
        for (int c = 0; c < present; c++) duplicate_component(c);
    } else if (std::strcmp(word, "last") == 0) {
        duplicate_component(knot.component_count - 1);
    } else {
        duplicate_component(index);
    }
    if (params.auto_colour) auto_colour_components();
}
