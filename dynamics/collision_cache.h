// Inside the dynamics only: the collision test over cached segment boxes, for the step's move loop
// and the whole-knot safety test. Build once, report each accepted move, test as often as needed.
#pragma once
#include <vector>

#include "core/vec.h"

void build_collision_cache();
void collision_cache_bead_moved(int bead);
// Same answer as move_keeps_clearance for the positions the cache has seen.
int move_keeps_clearance_cached(const Vec3& p, int bead, int neighbour, int component);

// Before a step's moves, from the cache just built: for each bead, which of its two tests must
// pass whatever the step does, as long as no bead moves further than `reach` from where it stands
// now. Bit 1 is the test of the segment to the next bead, bit 2 to the previous one. Each test
// segment and each segment it meets then stay within `reach` of where they are (every point of a
// segment moves at most as far as its ends), so a clearance of close + 2 reach now keeps close
// then. Runs on the pool's threads (read-only); false when it cannot say (nothing marked).
bool mark_certain_clearances(double reach, std::vector<unsigned char>& certain);
