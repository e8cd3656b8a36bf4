// Torus knots and links T(p, q), the knot zoo's order of them, and the wave-function pairs that
// shape the tube angle (shared with the Lissajous constructors and the tube's function calculator).
#pragma once

// The torus command's worker: text1 is the first argument's text, p, q and n its first three integer
// values, argc the argument count, and R, d, phi, rot its fourth to seventh real values.
void construct_torus_knot(const char* text1, int p, int q, int n, int argc, double R, double d, double phi,
                          double rot);
// Installs function pair k (0 cosine/sine, 1 triangle, 2 square, 3 chirped triangle).
void select_torus_functions(int k);
// Builds the n-th torus knot or link of the zoo order; p and q (either may be null) receive its type.
void zoo_torus_knot(int n, int* p, int* q);
// The K-th pair (K >= 1) of the zoo order: all 2 <= p <= q by q(p - 1), then by smaller p.
void zoo_torus_pair(long long K, int* p, int* q);

// The installed pair: the cosine-like and the sine-like member.
double torus_cos(double x);
double torus_sin(double x);

double triangle_sin(double x);
double triangle_cos(double x);
double square_sin(double x);
double square_cos(double x);
