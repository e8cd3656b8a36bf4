// What other modules ask of the scene rendering before it draws the scene: the check of the
// drawing parameters (the gravity direction and the utility sphere now live with the knot).
#pragma once
#include "core/vec.h"

#include "model/world.h"

// Compares the drawing-relevant parameters with their last snapshot and raises `dirty` on a change.
void check_for_dirt();
// check_for_dirt, then the `dirty` flag: what the redraw decisions read.
int drawing_is_dirty();
