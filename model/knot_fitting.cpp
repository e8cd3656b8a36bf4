// Fitting the knot to a sphere and projecting its beads onto one (drawing specials).
#include "model/knot_fitting.h"

#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_measures.h"
#include "model/knot_arrays.h"

// Resizes the knot by rewriting bead positions in place, with one common factor about the mean or
// a separate factor for each bead about the origin, then raises both dirty flags.
void fit_knot_to_radius(int, double radius) {
    if (knot.bead_count < 1) return;
    Vec3 centre;
    double far = 0;
    knot_extents(nullptr, nullptr, &centre, &far);
    if (!(far > 0)) return;
    double f = radius / far;
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        set_vector(&p, centre.x + f * (p.x - centre.x), centre.y + f * (p.y - centre.y), centre.z + f * (p.z - centre.z));
    }
    params.locdirty = 1;
    params.dirty = 1;
}

void project_beads_to_sphere(int flag, double radius) {
    if (!flag) radius = 3.0;
    if (radius == 0) {
        report_message("Bad value for parameter.");
        return;
    }
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        double r = vector_length(&p);
        // A bead on the origin has no direction to move along and stays there; at distance 2 with
        // radius 3 the factor is 1.5.
        if (r != 0) mult_vector(&p, &p, radius / r);
    }
    params.locdirty = 1;
    params.dirty = 1;
}
