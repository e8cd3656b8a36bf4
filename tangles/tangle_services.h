// What the rest of the program asks of the tangle calculator.
#pragma once

// Loads the knot with the given Conway fraction p/q.
void load_knot_by_fraction(int p, int q);
