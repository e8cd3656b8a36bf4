// The two-component comparisons: the rmsd of a knot of two equal components, bead by bead, and
// whether the two components' bounding boxes agree (the condition "2sap").
#include "model/component_pairs.h"

#include <cmath>

#include "core/command.h"
#include "core/output.h"
#include "core/vec.h"
#include "model/knot_arrays.h"

void two_component_rmsd() {
    if (knot.component_count != 2) {
        report_message("!must have exactly 2 components");
        return;
    }
    const ComponentRecord* c = knot.component_table;
    if (c[0].last_bead - c[0].first_bead != c[1].last_bead - c[1].first_bead) {
        report_message("!components must be same size");
        return;
    }
    // The second component's beads follow the first's, so bead i + h partners bead i.
    int h = knot.bead_count / 2;
    double sum = 0;
    for (int i = 0; i < h; i++) {
        const Vec3& a = knot.bead_positions[i];
        const Vec3& b = knot.bead_positions[i + h];
        double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    print_formatted_double("%f\n", std::sqrt(sum));
}

// The componentwise minimum and maximum of a component's beads.
static void component_box(int k, Vec3* lo, Vec3* hi) {
    const ComponentRecord& c = knot.component_table[k];
    *lo = *hi = knot.bead_positions[c.first_bead];
    for (int b = c.first_bead + 1; b <= c.last_bead; b++) {
        const Vec3& p = knot.bead_positions[b];
        lo->x = std::fmin(lo->x, p.x), lo->y = std::fmin(lo->y, p.y), lo->z = std::fmin(lo->z, p.z);
        hi->x = std::fmax(hi->x, p.x), hi->y = std::fmax(hi->y, p.y), hi->z = std::fmax(hi->z, p.z);
    }
}

bool same_component_boxes() {
    if (knot.component_count != 2) return false;
    Vec3 lo0, hi0, lo1, hi1;
    component_box(0, &lo0, &hi0);
    component_box(1, &lo1, &hi1);
    return nearly_equal_vectors(&lo0, &lo1) && nearly_equal_vectors(&hi0, &hi1);
}

static int rmsd_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    two_component_rmsd();
    return 1;
}

void register_component_pair_commands() { register_command("rmsd,rmsdistance", rmsd_command, kOpenInClosedWorld); }
