// The test of the random unit vectors: counts of draws by the nearest of 20 fixed directions.
#pragma once

// The 20 fixed directions: the vertices of a regular dodecahedron, normalised. Their nearest-point
// cells on the sphere are congruent, so uniform directions fall into each with probability 1/20.
const double* random_test_direction(int index);  // three doubles
// Draws n unit vectors (1000 when k < 1), prints the count of each direction ("%2d: %d\n") and the
// total ("   ----------\n   %d\n").
void random_direction_test(int n, int k);
