// The rings of a component's smooth tube, emitted vertex by vertex without GL for the satellite
// constructions: the drawn tube's frames (path through the rounded corners, frame carried by
// projection) with a uniform twist that closes the frame up turned by a chosen number of sides.
#pragma once
#include "core/vec.h"

typedef void (*RingVertexHook)(const double p[3]);

// Emits the tube around component c (taken as closed) ring by ring, nseg vertices per ring and
// ncurve rings per bead, in bead order from the first bead's corner (coincident path points give
// no ring); returns the ring count.
// Ring point i lies at radius from the path point, at angle a + 2 pi i / nseg from the ring's
// normal N towards B; a grows by the same amount per ring so that side i of the ring after the
// last (the first ring again) meets side i - closing_turn of the first ring.
int emit_component_tube_rings(int component, int nseg, int ncurve, double radius, int closing_turn,
                              RingVertexHook vertex);
