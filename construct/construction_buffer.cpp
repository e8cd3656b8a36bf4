// Reserves room in the current knot's arrays for a construction. Growth keeps the knot in place.
#include "construct/construction_buffer.h"

#include "core/output.h"
#include "model/knot_arrays.h"

int reserve_for_construction(int beads, int components, int replace) {
    if (beads < 0) {
        report_message("!too few new beads");
        return 0;
    }
    if (components < 0) {
        report_message("!too few new components");
        return 0;
    }
    // Summed in long long so two large int counts cannot overflow; with replace set, the current
    // beads are left out.
    long long total = static_cast<long long>(beads) + (replace ? 0 : knot.bead_count);
    if (total > knot.bead_capacity) {
        // A total must stay below twice the capacity: with room for 1000, 1100 asks for 2122 and
        // 2000 is refused.
        if (total >= 2LL * knot.bead_capacity) {
            report_format("!too many beads (%lld) to make construction", total);
            return 0;
        }
        if (!allocate_beads(static_cast<int>(total) + 1022, 1)) return 0;
    }
    long long totalc = static_cast<long long>(components) + (replace ? 0 : knot.component_count);
    // Strict, unlike the bead test: a total equal to the capacity still grows. Failure from here
    // on leaves any bead growth in place.
    if (totalc < knot.component_capacity) return 1;
    if (totalc < 2LL * knot.component_capacity) return allocate_components(static_cast<int>(totalc) + 102, 1) ? 1 : 0;
    report_format("!too many components (%lld) to make construction", totalc);
    return 0;
}
