// Components drawn in their own style letters, and the trough: a tube whose cross-section is a
// knot installed with `trough xsect`.
#pragma once
#include <vector>

#include "core/vec.h"

// Up to 1000 points (x and y used), open when the knot it came from had an open first component.
struct TroughSection {
    std::vector<Vec3> points;
    bool open = false;
};
extern TroughSection trough_section;

void register_trough_commands();
