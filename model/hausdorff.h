// The Hausdorff distance between components of the current link, and the hausdorff command.
#pragma once

// max over the beads of one component of the distance to the nearest bead of the other, taken
// both ways; NaN when the walk was stopped (the interrupt or the closed world's seconds).
double hausdorff_distance(int i, int j);

void register_hausdorff_commands();
