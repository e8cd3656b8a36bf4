// Two-bead components added one at a time to the current knot; they enter through the
// construction buffer like every other new component.
#include "model/segment_component.h"

#include "core/parameters.h"
#include "model/component_surgery.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

int add_segment_component(const Vec3* a, const Vec3* b) {
    if (knot.bead_count + 2 > knot.bead_capacity || knot.component_count + 1 > knot.component_capacity) return 0;
    knot.bead_positions[knot.bead_count] = *a;
    knot.bead_positions[knot.bead_count + 1] = *b;
    append_component(2, 0);
    colour_after_join();
    rebuild_bead_links();
    params.dirty = 1;
    return 1;
}
