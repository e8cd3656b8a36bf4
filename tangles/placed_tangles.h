// The records of the last template placement: one per tangle placed in a holder, completed by the
// copy into the knot (bead count and centre) and read by the writers that draw the holders.
#pragma once
#include <vector>

#include "core/vec.h"

struct PlacedTangle {
    double radius = 0.0;
    Vec3 centre{0.0, 0.0, 0.0};
    Vec3 u{1.0, 0.0, 0.0}, v{0.0, 1.0, 0.0}, w{0.0, 0.0, 1.0}; // the holder's unit frame
    int bead_count = 0;
};

extern std::vector<PlacedTangle> placed_tangles;
