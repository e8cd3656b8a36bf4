// Rigid motions of the knot's beads. Every motion stores the undo snapshot first and raises the
// redraw flags after it.
#include "model/transformations.h"

#include <cmath>

#include "core/knot_memory.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"

// A turn by theta about an axis changes the coordinate pair (i, j) that the right-hand rule turns
// about it (x turns (y, z), y turns (z, x), z turns (x, y)): (p_i, p_j) -> (k p_i - s p_j, s p_i + k p_j).
bool rotate_component(int component, char axis, double degrees) {
    int i, j;
    switch (axis) {
        case 'x': case 'X': case '0': i = 1; j = 2; break;
        case 'y': case 'Y': case '1': i = 2; j = 0; break;
        case 'z': case 'Z': case '2': i = 0; j = 1; break;
        default: return false;
    }
    if (component < 0 || component >= knot.component_count) return false;
    save_undo_state();
    const double theta = degrees * (M_PI / 180.0), s = std::sin(theta), k = std::cos(theta);
    const ComponentRecord& record = knot.component_table[component];
    for (int b = record.first_bead; b <= record.last_bead; b++) {
        for (Vec3* v : {&knot.bead_positions[b], &knot.bead_velocities[b]}) {
            double pi = (*v)[i], pj = (*v)[j];
            (*v)[i] = k * pi - s * pj;
            (*v)[j] = s * pi + k * pj;
        }
    }
    params.dirty = 1;
    params.locdirty = 1;
    return true;
}
