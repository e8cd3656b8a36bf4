// What the relaxation and the knot draw ask of graph mode (parameter HVA): its own relaxation and
// its own drawing.
#pragma once

// Runs that many steps of the graph-mode relaxation.
void relax_graph(unsigned steps);
// With HVA set the beads are joined by a pair table and drawn as a graph instead of a knot.
void draw_a_graph();
