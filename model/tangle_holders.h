// The tangle holders attached to the knot: places where a tangle can go, each named by four bead
// indices. They live with the knot because its edits, undo steps and files carry them; the tangle
// tools compute their frames through the hook below.
#pragma once
#include "core/vec.h"

// A place in the knot where a tangle can go: four open-component ends (NE, NW, SW, SE) and the
// frame derived from them.
struct TangleHolder {
    int beads[4];
    int reverse;   // 0 right-handed, 1 left-handed frame
    int computed;  // 1 once the frame below was computed from the beads
    double radius;
    double mass;   // 1.0 by default
    Vec3 centre, u, v, w;
};

extern TangleHolder* tangle_holders;  // 102 records from start-up on
extern int tangle_holder_capacity;    // records allocated
extern int tangle_holder_count;       // holders in use (the first ones)

// Grows the array to n records when n is larger than the present size; the holders in use keep
// their records, the new ones are zero-filled.
void allocate_tangle_holders(int n);
// Sets the count to 0, clears every record's reverse flag and raises dirty (run after every undo
// step).
void clear_tangle_holders();
// Computes the frames of the holders not yet computed (every holder when all is non-zero), through
// the tangle tools' frame builder; the holders stay as read while no builder is installed.
void update_tangle_holders(int all);
void set_tangle_holder_frame_builder(void (*builder)(int all));
