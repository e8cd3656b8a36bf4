// Two-bead components: the straight segments that the fan and cone experiments and the DNA figure
// vectors add one at a time to the current knot.
#pragma once
#include "core/vec.h"

// Appends an open component of two beads at a and b when the arrays already hold room for two more
// beads and one more component (it never grows them: 0, nothing changed, without room); recolours
// the components (auto-colour, else the hue colours from hue 0) and sets dirty. Returns 1 when
// the segment was added.
int add_segment_component(const Vec3* a, const Vec3* b);
