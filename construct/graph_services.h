// What the knot draw asks of graph mode (parameter HVA): its own drawing. (Graph mode's relaxation
// is reached through dynamics/relax_services.h once it exists.)
#pragma once

// With HVA set the beads are joined by a pair table and drawn as a graph instead of a knot.
void draw_a_graph();
