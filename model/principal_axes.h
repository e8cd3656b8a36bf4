// Principal axes of inertia of the beads: the inertia tensor about a centre, its cyclic Jacobi
// eigen-decomposition, and the small 1-based numeric arrays the decomposition works on.
#pragma once
#include "core/vec.h"

// Writes the unit axis of the largest principal moment into major and that of the middle moment
// into second; returns the ratio of the largest to the smallest moment. Beads from..to
// (inclusive) about the centre. A failed decomposition reports "!align failed for some reason",
// leaves major and second as they were and returns 1.0.
double principal_axes_of_beads(Vec3* major, Vec3* second, int from, int to, const Vec3* centre);
// The same for all beads about the origin.
double principal_axes_of_knot(Vec3* major, Vec3* second);

// Eigenvalues d[1..n] and eigenvectors (the columns of v[1..n][1..n]) of the symmetric matrix
// a[1..n][1..n]; the upper triangle of a is destroyed. rotations gets the number of Jacobi
// rotations. True on convergence within 50 sweeps.
bool jacobi_eigen(double** a, int n, double* d, double** v, int* rotations);

// Numeric arrays indexed lo..hi (lo >= 0): a vector is one block, a matrix one block of row
// pointers and one of storage. Failures are reported as "zoik1" to "zoik4" and give null.
double* numeric_vector(int lo, int hi);
int* numeric_int_vector(int lo, int hi);
double** numeric_matrix(int lo, int hi);
void free_numeric_vector(double* v);
void free_numeric_int_vector(int* v);
void free_numeric_matrix(double** m);
