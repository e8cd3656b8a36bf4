// Inside the dynamics only: the collision test over cached segment boxes, for the step's move loop
// and the whole-knot safety test. Build once, report each accepted move, test as often as needed.
#pragma once
#include <vector>

#include "core/vec.h"

void build_collision_cache();
// The segment and block boxes without the grid (the step's screening needs no grid up to a few
// ten thousand beads); ensure_collision_grid() adds it for the tests that use it.
void build_collision_boxes();
void ensure_collision_grid();
// The largest knot the screening serves by testing block boxes against each other (above it, by the
// grid); a setting so that tests can take either way.
extern int block_pairs_up_to;
// The lanes the screening compares boxes in at once: 8 or 4 where the processor has them (the
// widest by default), else 1; a setting so that tests can take each way the processor allows.
extern int box_scan_lanes;
void collision_cache_bead_moved(int bead);
// Same answer as move_keeps_clearance for the positions the cache has seen.
int move_keeps_clearance_cached(const Vec3& p, int bead, int neighbour, int component);

// Before a step's moves, from the cache just built: for each bead, which of its two tests must
// pass whatever the step does, as long as no bead moves further than `reach` from where it stands
// now. Bit 1 is the test of the segment to the next bead, bit 2 to the previous one. Each test
// segment and each segment it meets then stay within `reach` of where they are (every point of a
// segment moves at most as far as its ends), so a clearance of close + 2 reach now keeps close
// then. Runs on the pool's threads (read-only); false when it cannot say (nothing marked).
// For the tests it cannot mark, it lists the segments that could fail them.
// A test with more segments near it than are worth listing is left to the move, which runs it
// over the cache kept up to date (move_keeps_clearance_cached): bit 4 for the next side, 8 for the
// previous one.
enum : unsigned char {
    kClearanceCertainNext = 1,
    kClearanceCertainPrev = 2,
    kClearanceLeftToMoveNext = 4,
    kClearanceLeftToMovePrev = 8,
};
bool mark_certain_clearances(double reach, std::vector<unsigned char>& certain);
// After mark_certain_clearances: whether some test was left to the moves, which then must build
// the grid and report every accepted move to the cache.
bool screening_left_tests_to_moves();
// After mark_certain_clearances, during the step: the test of moving bead b to p against its
// segment to the next bead (side 0) or the previous one (side 1), over the listed segments only.
// The same answer as move_keeps_clearance while every bead stays within reach of where it stood.
int move_keeps_clearance_listed(const Vec3& p, int bead, int side);
