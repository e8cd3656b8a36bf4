// What the relaxation asks of the scenery: inside tests, dynamic scenery and the proximity map
// (the view reaches the scenery drawers through render's scene hooks).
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
