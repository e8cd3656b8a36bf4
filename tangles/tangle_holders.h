// Tangle holders as the knot model sees them: how many are in use, and emptying them.
#pragma once

extern int tangle_holder_count;
// Sets the count to 0, clears every holder's reverse flag and raises dirty.
void clear_tangle_holders();
