// Refinement: the Bezier refinement through segment midpoints, and the edge-length operations
// (equilateral, a wanted bead count, merging and combining edges) done on a Knot copy.
#pragma once
#include "core/command.h"

void refine_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
// Replaces every bead by r points on the cubic Bezier curve from the midpoint before it to the
// midpoint after it; argc 0 uses r = 2.
void bezier_refine(int r, int argc);
