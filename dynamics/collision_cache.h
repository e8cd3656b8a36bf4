// Inside the dynamics only: the collision test over cached segment boxes, for the step's move loop
// and the whole-knot safety test. Build once, report each accepted move, test as often as needed.
#pragma once
#include "core/vec.h"

void build_collision_cache();
void collision_cache_bead_moved(int bead);
// Same answer as move_keeps_clearance for the positions the cache has seen.
int move_keeps_clearance_cached(const Vec3& p, int bead, int neighbour, int component);
