// Weak stand-ins for the crossing finder's entry points, over the z projection (the viewer on the
// positive z axis): every pair of non-adjacent segments whose xy shadows meet is a crossing, the
// strand with the larger z there is over, and the sign is the right-hand rule, sign of
// (over x under) . z. The crossing finder's strong definitions replace these at link time.
#include "invariants/crossing_services.h"

#include <vector>

#include "core/geometry.h"
#include "core/output.h"
#include "model/knot_arrays.h"

namespace {

struct StandInCrossing {
    double x, y;
    int sign;
};

std::vector<StandInCrossing> find_z_crossings() {
    std::vector<int> starts;
    for_each_segment([&](int b, int) { starts.push_back(b); });
    std::vector<StandInCrossing> found;
    for (size_t a = 0; a < starts.size(); a++) {
        int i = starts[a], i1 = knot.next_bead[i];
        for (size_t b = a + 1; b < starts.size(); b++) {
            int j = starts[b], j1 = knot.next_bead[j];
            if (j == i1 || j1 == i) continue;  // neighbours share a bead
            const Vec3 *p0 = &knot.bead_positions[i], *p1 = &knot.bead_positions[i1];
            const Vec3 *q0 = &knot.bead_positions[j], *q1 = &knot.bead_positions[j1];
            Vec3 on_p;
            double s = 0, t = 0;
            if (!segments_intersect_2d(p0, p1, q0, q1, &on_p, &s, &t)) continue;
            Vec3 dq, dp;
            subtract_vectors(&dq, q1, q0);
            subtract_vectors(&dp, p1, p0);
            double zq = q0->z + t * dq.z / vector_length(&dq);
            const Vec3* over = on_p.z > zq ? &dp : &dq;
            const Vec3* under = on_p.z > zq ? &dq : &dp;
            double turn = over->x * under->y - over->y * under->x;
            found.push_back({on_p.x, on_p.y, turn > 0 ? 1 : -1});
        }
    }
    return found;
}

}  // namespace

__attribute__((weak)) int linking_numbers_and_writhe(int, int, int, int, const char*, const char*, int) {
    int writhe = 0;
    for (const StandInCrossing& c : find_z_crossings()) writhe += c.sign;
    return writhe;
}

__attribute__((weak)) bool crossing_info(int, int id, double* out_x, double* out_y, FILE*) {
    std::vector<StandInCrossing> found = find_z_crossings();
    if (id < 0) return false;
    if (id >= static_cast<int>(found.size())) {
        report_message("no crossing with that ID number");
        return false;
    }
    if (out_x) *out_x = found[id].x;
    if (out_y) *out_y = found[id].y;
    return true;
}
