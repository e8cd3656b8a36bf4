// Points along the current knot, between a bead and the next.
#pragma once

struct Vec3;

// The point at fractional bead position t: (1 - f) bead i + f next(i), i = floor(t).
// Refuses a bead number outside the beads in use with "!bad bead number of %d".
bool point_at_bead_parameter(Vec3* out, double t);
