// What the rest of the program asks of the tangle calculator.
#pragma once

// Loads the knot with the given Conway fraction p/q.
void load_knot_by_fraction(int p, int q);
// Grows the tangle-holder array to at least n holders.
void allocate_tangle_holders(int n);
extern int tangle_holder_count;   // holders in use
// Sets the count to 0 and raises dirty (run after every undo step).
void clear_tangle_holders();
