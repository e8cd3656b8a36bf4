// Fitting the knot to a size by the half-extents of its box (the load's automatic fit and the
// fitto command's axis forms).
#include <cmath>

#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"

void fit_to_half_extent(int proportional, int a1, int a2, int a3, double size) {
    // A graph (HVA) has beads and no components.
    if (knot.component_count < 1 && !(params.HVA && knot.bead_count > 0)) return;
    if (size == 0) {
        report_message("value should be non-zero");
        return;
    }
    Vec3 half;
    centre_knot_by_option("", &half, nullptr);
    double m = std::fmax(half[a1], std::fmax(half[a2], half[a3]));
    if (!(m > 0)) return;
    double f = size / m;
    save_undo_state();
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        if (proportional) mult_vector(&p, &p, f);
        else p[a1] *= f;
    }
    params.locdirty = 1;
    params.dirty = 1;
}

void scale_to_fit(int flag, double size) { fit_to_half_extent(1, 0, 1, 2, flag == 0 ? 1.5 : size); }
