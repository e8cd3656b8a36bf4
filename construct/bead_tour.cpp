// Reorders all beads by a greedy nearest-neighbour tour (the tsp command). Component records are
// left alone, so each component keeps its index range while its positions follow the tour.
#include <vector>

#include "construct/simple_constructors.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"

void tsp_reorder_beads() {
    const int n = knot.bead_count;
    if (n <= 5) {
        print_text("need more beads\n");
        return;
    }
    save_undo_state();
    // The saved positions keep the old order; the tour is written into the position array.
    Vec3* old_order = knot.bead_positions;
    knot.bead_positions = knot.saved_bead_positions;
    knot.saved_bead_positions = old_order;
    Vec3* tour = knot.bead_positions;
    std::vector<char> used(static_cast<size_t>(n), 0);
    tour[0] = old_order[0];
    used[0] = 1;
    for (int k = 1; k < n; k++) {
        if (!long_loop_may_go_on("tsp")) {  // the beads go back to their old order
            knot.saved_bead_positions = tour;
            knot.bead_positions = old_order;
            return;
        }
        const Vec3 last = tour[k - 1];
        int nearest = -1;
        double best = 0;
        for (int j = 0; j < n; j++) {
            if (used[j]) continue;
            double dx = old_order[j].x - last.x, dy = old_order[j].y - last.y, dz = old_order[j].z - last.z;
            double d2 = dx * dx + dy * dy + dz * dz;
            if (nearest < 0 || d2 < best) {  // strict: the first nearest wins a tie
                nearest = j;
                best = d2;
            }
        }
        used[nearest] = 1;
        tour[k] = old_order[nearest];
    }
    params.dirty = 1;
    params.locdirty = 1;
}
