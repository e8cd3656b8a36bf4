// Cylinder sides and bead spheres emitted through the draw hooks, the markers other modules
// draw with (the object knots, overlays). The screen, a file writer or "nothing" receives them.
#pragma once
#include "core/vec.h"

// The side of a cylinder of radius r from a to b as `nsegments` quads (normals pointing out);
// nothing when a and b are equal.
void draw_cylinder_segment(double r, const Vec3* a, const Vec3* b);
// A sphere of radius r about p as a band of quads.
void draw_bead_sphere(double r, const Vec3* p);
