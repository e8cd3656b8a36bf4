// What the knot model and the view ask of the scenery: the objects that follow the knot, and the
// scenery drawers. (The relaxation reaches scenery through dynamics/relax_services.h.)
#pragma once
#include "core/vec.h"

// Moves every scenery object that follows the knot by minus the offset (the knot's centring
// subtracts the same offset from the beads).
void shift_attached_scenery(const Vec3& offset);

// What the view frame and the knot draw ask of the scenery and effects: shown flags and the
// drawers of aggregation, scenery objects, blocks, particles, Delaunay diagrams, field lines and
// wavefronts.
extern int dla_shown;
extern unsigned char scenery_shown;
extern int blocks_shown;
extern unsigned char particles_shown;
void draw_dla();
void draw_scenery();
void draw_blocks();
void drawParticles();
void draw_delaunay();
void draw_field_lines();
void draw_wavefront();
