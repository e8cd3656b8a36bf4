// The hausdorff command: the Hausdorff distance between every two components of the current link,
// measured over their beads. Reads the knot only.
#include "model/hausdorff.h"

#include <cmath>
#include <vector>

#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "model/knot_arrays.h"

// h(A -> B) = max over a in A of min over b in B of |a - b|: how far A strays from B. The Hausdorff
// distance max(h(A -> B), h(B -> A)) is 0 exactly when the bead sets coincide. NaN when the walk
// was stopped (it takes every pair of beads, minutes on a long link).
static double directed_hausdorff(int from, int to) {
    const ComponentRecord& a = knot.component_table[from];
    const ComponentRecord& b = knot.component_table[to];
    double largest = 0.0;
    for (int i = a.first_bead; i <= a.last_bead; i++) {
        if (!long_loop_may_go_on("hausdorff")) return std::nan("");
        double nearest = HUGE_VAL;
        for (int j = b.first_bead; j <= b.last_bead && nearest > largest; j++) {
            double d = distance_squared(&knot.bead_positions[i], &knot.bead_positions[j]);
            if (d < nearest) nearest = d;
        }
        // Once nearest is no larger than the best so far this bead cannot raise the maximum.
        if (nearest > largest) largest = nearest;
    }
    return std::sqrt(largest);
}

double hausdorff_distance(int i, int j) {
    double a = directed_hausdorff(i, j);
    if (std::isnan(a)) return a;
    double b = directed_hausdorff(j, i);
    return std::isnan(b) || b > a ? b : a;
}

static int hausdorff_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    if (knot.component_count < 2) {
        report_message("must be a proper link");
        return 1;
    }
    // Every distance is taken before any is printed: a stopped command prints only its stop message.
    std::vector<double> distances;
    for (int i = 0; i < knot.component_count; i++)
        for (int j = i + 1; j < knot.component_count; j++) {
            distances.push_back(hausdorff_distance(i, j));
            if (std::isnan(distances.back())) return 1;
        }
    size_t k = 0;
    for (int i = 0; i < knot.component_count; i++)
        for (int j = i + 1; j < knot.component_count; j++)
            print_format("distance between component %d and %d is %f\n", i, j, distances[k++]);
    return 1;
}

void register_hausdorff_commands() { register_command("hausdorff", hausdorff_command, kOpenInClosedWorld); }
