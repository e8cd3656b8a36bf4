// The copy of tangles into the current knot: every strand and loop through their beads becomes
// one component.
#pragma once

// Copies and pops the top n tangles, replacing the knot (after an undo snapshot); nothing changes
// after a refusal.
void copy_tangles_to_arena(int n);
