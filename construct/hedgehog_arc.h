// Hedgehogs (random closed polygons whose edges come in opposite pairs), Bezier components and the
// arc command, which lays a Bezier component between two points of the utility sphere.
#pragma once
#include "core/vec.h"

// The hedgehog command's worker: n vertices (N-torus without words), steps of length step
// (1.0 with fewer than two words).
void construct_hedgehog(int n, int count, double step);
// The 2k + 1 points of a walk of 2k steps of length step: k random directions, each walked once
// forwards and once backwards in a random order; the last point is back at the origin.
void hedgehog_walk(Vec3* points, int k, double step);
// Sets the four control points and builds the curve.
int arc_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
