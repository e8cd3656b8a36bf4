// What the relaxation and the view ask of the scenery: inside tests, dynamic scenery, the proximity
// map, and the scenery drawers.
#pragma once
#include "core/vec.h"

extern unsigned char scenery_reflection_on;
extern unsigned char dynamic_scenery_on;
extern unsigned char proximity_map_open;

// 1 when p lies inside an entity scenery object.
int point_inside_scenery(const Vec3& p);
void move_dynamic_scenery();
void compute_proximity_map();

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
