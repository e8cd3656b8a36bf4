// The crankshaft move: one random rigid turn of an arc of a component about the line through its
// ends, which keeps every segment length. The mangle command that drives it is the relaxation's.
#include <cmath>

#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_arrays.h"
#include "model/knot_modifications.h"

namespace {

// An integer uniform in [a, b]: the integer part of a + (b - a + 1) u.
int random_index(int a, int b) { return static_cast<int>(a + (b - a + 1) * rand_uniform()); }

}  // namespace

// The crankshaft move. b and t are two beads of one component that are not neighbours; the arc
// of beads strictly between them (walked from b one way round, chosen at random on a closed
// component, by increasing index on an open one) turns rigidly by phi about the line through b
// and t. Both ends lie on the axis, so every segment keeps its length and the two segments at the
// ends keep theirs too. For a bead p with d = p - p(b): x = d.e1, y = d.e2, h = d.axis,
// rho = sqrt(x^2 + y^2); p' = p(b) + e1 rho cos(phi + atan2(y, x)) + e2 rho sin(...) + axis h.
void mangle_knot_once(double max_angle) {
    if (knot.bead_count < 1) return;
    const int b = random_index(0, knot.bead_count - 1);
    const int c = component_holding_bead(b);
    const ComponentRecord& r = knot.component_table[c];
    if (r.last_bead - r.first_bead < 3) return;
    // At least one bead of four is not b or a neighbour of it, so the draws end at once unless
    // the links are corrupt; the bound keeps such links from holding the program.
    const int limit = r.last_bead - r.first_bead + 1;
    int t, attempts = 0;
    do {
        if (++attempts > 64 * limit) {
            report_formatted_int("!corrupt bead links in component %d: mangling step undone", c);
            return;
        }
        t = random_index(r.first_bead, r.last_bead);
    } while (t == b || knot.next_bead[t] == b || knot.prev_bead[t] == b);
    Vec3* p = knot.bead_positions;
    if (equal_vectors(&p[b], &p[t])) {
        report_message("!beads too close to do mangling");
        return;
    }
    Vec3 diff, axis{0, 0, 1}, perp, e1{1, 0, 0}, e2;
    subtract_vectors(&diff, &p[t], &p[b]);
    normalize_vector(&axis, &diff);
    perpendicular_vector(&perp, &axis);
    normalize_vector(&e1, &perp);
    cross_product(&e2, &e1, &axis);

    int start = b, end = t;
    const int* step = knot.next_bead;
    if (r.closed) {
        if (rand_uniform() < 0.5) step = knot.prev_bead;
    } else if (t < b) {
        start = t;
        end = b;
    }
    const double phi = -max_angle + 2 * max_angle * rand_uniform();

    // The walk must reach the end bead inside the component within its bead count; links that do
    // not are corrupt, and the step is refused before any bead has moved.
    int walked = 0;
    for (int k = step[start]; k != end; k = step[k]) {
        if (k < r.first_bead || k > r.last_bead || ++walked > limit) {
            report_formatted_int("!corrupt bead links in component %d: mangling step undone", c);
            return;
        }
    }
    const Vec3 origin = p[b];
    for (int k = step[start]; k != end; k = step[k]) {
        Vec3 d;
        subtract_vectors(&d, &p[k], &origin);
        double x = dot_product(&d, &e1), y = dot_product(&d, &e2), h = dot_product(&d, &axis);
        double rho = std::sqrt(x * x + y * y);
        double psi = phi + std::atan2(y, x);
        double u = rho * std::cos(psi), v = rho * std::sin(psi);
        for (int q = 0; q < 3; q++) p[k][q] = origin[q] + e1[q] * u + e2[q] * v + axis[q] * h;
    }
    params.locdirty = 1;
    params.dirty = 1;
}
