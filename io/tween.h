// The tweened movie frame: the points of the two frames of a pair laid out as the current knot's
// beads, so that each frame between them is one pass over two contiguous arrays.
#pragma once
#include <vector>

#include "core/vec.h"
#include "model/knot.h"

struct TweenPair {
    std::vector<Vec3> from, to;  // bead order of copyToGlobalKnot; kept between pairs (no allocation)
    int components = 0;

    // Checks that movie_knot, a and b have one configuration (else the model's "mismatched
    // configurations" line and false), makes movie_knot (= a) the current knot and takes the points.
    bool begin(Knot& movie_knot, const Knot& a, const Knot& b);
    // Beads = (1 - p) a + p b. When the current knot no longer has the pair's layout (a command
    // changed it between frames) the movie knot is interpolated and copied whole instead.
    void write_current(Knot& movie_knot, const Knot& a, const Knot& b, double p);
};
