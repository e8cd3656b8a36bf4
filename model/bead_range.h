// Walks over the beads of one component for the scripting bindings: a range given by positions
// counted from either end, delivered one bead position at a time.
#pragma once
#include "core/vec.h"

// Prepares a walk over component c from the bead at `from` to the bead at `to`, both included:
// 1 is the first bead and -1 the last (so -n is the first of n). The walk runs forward or
// backward by index and never wraps around a closed component. 1 when ready, 0 after a report;
// a bad component also ends any walk in progress.
int resolve_bead_range(int c, int from, int to);
// The current bead's position into out and a step on: 1, or 0 when no walk is active.
int next_iterated_bead_position(Vec3* out);
