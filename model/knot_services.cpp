// Recentring by mass and the stuck-cylinder split as the relaxation needs them.
#include "model/knot_services.h"

#include <cstring>

#include "core/parameters.h"
#include "model/knot_arrays.h"

void centre_knot_by_option(const char* option) {
    if (!option || std::strcmp(option, "mass") != 0 || knot.bead_count < 1) return;
    double cx = 0, cy = 0, cz = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        cx += knot.bead_positions[b].x;
        cy += knot.bead_positions[b].y;
        cz += knot.bead_positions[b].z;
    }
    cx /= knot.bead_count;
    cy /= knot.bead_count;
    cz /= knot.bead_count;
    for (int b = 0; b < knot.bead_count; b++) {
        knot.bead_positions[b].x -= cx;
        knot.bead_positions[b].y -= cy;
        knot.bead_positions[b].z -= cz;
    }
    params.locdirty = 1;
    params.dirty = 1;
}

// Splitting inserts beads and belongs with the bead-insertion operations; until they exist the
// stuck form leaves the knot as it is.
void split_cylinders(const char*, int, int, int) {}
