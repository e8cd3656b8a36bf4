// What the rest of the program asks of the cubic-lattice engine: the tightness test of the loaded
// lattice knot, the strip chart's reset and the flag the general reset clears.
#pragma once

// Cleared by the general reset; its meaning belongs to the lattice engine.
extern int lattice_reset_flag;
// 1 when no corner flip is possible anywhere on the loaded lattice knot, else 0; with no lattice
// knot loaded it says so and answers 0.
int clk_knot_is_tight();
// Turns the strip chart off and empties it (the buffer and its size stay).
void reset_value_plot();
// The strip chart's state as the reset leaves it (read by tests and the chart itself).
struct ValuePlotState {
    int on;
    int write_count;
    int oldest;
};
