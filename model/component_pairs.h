// The comparisons of a knot's two components: the rmsd command and the "2sap" condition.
#pragma once

// The rmsd command: sqrt of the summed squared distances of bead i and bead i + n/2 of a knot of
// two equal-sized components, printed as "%f\n".
void two_component_rmsd();
// True when the knot has exactly two components whose bounding boxes agree within 1e-5.
bool same_component_boxes();

void register_component_pair_commands();
