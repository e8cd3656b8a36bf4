// Smooth-tube rings of one component for the satellite constructions, from the renderer's shared
// tube frames (the same rounded path and carried frame the smooth tube is drawn with). The tube
// is built twice: once untwisted to measure the closing twist for the wanted seam, then with that
// twist spread along it, so that the frame closes up turned by the seam offset.
#include "mesh/tube_rings.h"

#include <cmath>
#include <vector>

#include "core/interrupt_check.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "mesh/tube_frames.h"

namespace {

// The tube of component c closed up with the seam offset, twisted by twist (thousandths of a
// radian per ring); the component is taken as closed while it is built.
void build_closed_tube(int c, const TubeSettings& base, double twist, TubeRings* out) {
    TubeSettings s = base;
    s.twist = twist;
    ComponentRecord& r = knot.component_table[c];
    const int closed = r.closed;
    r.closed = 1;
    const double hvc = 2 * M_PI / (s.ncurve * (r.last_bead - r.first_bead + 1));
    build_tube_rings(c, r.first_bead, r.last_bead, true, &s, hvc, out);
    r.closed = closed;
}

}  // namespace

int emit_component_tube_rings(int component, int nseg, int ncurve, double radius, int closing_turn,
                              RingVertexHook vertex) {
    std::vector<double> cos_table(static_cast<size_t>(nseg) + 1), sin_table(static_cast<size_t>(nseg) + 1);
    for (int i = 0; i <= nseg; i++) {
        cos_table[static_cast<size_t>(i)] = std::cos(2 * M_PI * i / nseg);
        sin_table[static_cast<size_t>(i)] = std::sin(2 * M_PI * i / nseg);
    }
    // The satellites' tube is the command's own work: a stop ends it.
    TubeRingsAnswerStops answer_stops;
    TubeSettings s;
    tube_settings_from_parameters(&s, cos_table.data(), sin_table.data());
    s.nseg = nseg;
    s.ncurve = ncurve;
    s.radius = radius;
    s.vcn = 0;  // the strands keep one distance from the core
    s.radius_program = 0;
    s.atw = 1;
    s.twalign = closing_turn;

    // A build serves a stop once: the builds after it are not made, and no ring is given.
    const unsigned stops = interrupt_count();
    TubeRings untwisted, tube;
    auto stopped = [&]() {
        if (interrupt_count() == stops) return false;
        free_tube_rings(&untwisted);
        free_tube_rings(&tube);
        return true;
    };
    build_closed_tube(component, s, 0.0, &untwisted);
    if (stopped()) return 0;
    double twist = 0.0;
    if (untwisted.twist_measured && untwisted.best_twist > 0) {
        // Of the two senses the one that leaves the smaller step at the seam removes it.
        build_closed_tube(component, s, untwisted.test_twist, &tube);
        if (stopped()) return 0;
        TubeRings other;
        build_closed_tube(component, s, -untwisted.test_twist, &other);
        twist = other.best_twist < tube.best_twist ? -untwisted.test_twist : untwisted.test_twist;
        free_tube_rings(&other);
        if (stopped()) return 0;
    }
    build_closed_tube(component, s, twist, &tube);
    if (stopped()) return 0;
    for (int r = 0; r < tube.ring_count; r++)
        for (int i = 0; i < nseg; i++) {
            const Vec3* p = tube_ring_point(&tube, r, i);
            const double q[3] = {p->x, p->y, p->z};
            vertex(q);
        }
    const int rings = tube.ring_count;
    free_tube_rings(&untwisted);
    free_tube_rings(&tube);
    return rings;
}
