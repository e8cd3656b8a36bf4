// Points along the current knot at a fractional bead position.
#include "model/bead_parameter.h"

#include <cmath>

#include "core/output.h"
#include "core/vec.h"
#include "model/knot_arrays.h"

bool point_at_bead_parameter(Vec3* out, double t) {
    int i = round_to_int(std::floor(t));
    // Only beads in use hold positions and links: the slots between the bead count and the
    // capacity are stale, so a parameter there is refused like one outside the arrays.
    if (i < 0 || i >= knot.bead_count) {
        report_format("!bad bead number of %d", i);
        return false;
    }
    int j = knot.next_bead[i];
    if (j < 0 || j >= knot.bead_count) {  // a broken link must not send us outside the beads
        report_format("!bad bead number of %d", j);
        return false;
    }
    double f = t - i;
    interpolate_vectors(out, &knot.bead_positions[i], &knot.bead_positions[j], f);
    return true;
}
