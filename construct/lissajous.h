// Lissajous knots: one closed component whose coordinates are periodic in one parameter.
#pragma once

// (R C(phi_x + nx t), R C(phi_y + ny t), R C(nz t)), R = R-torus, C the selected cosine-like function.
void construct_lissajous(int nx, int ny, int nz, int n, int argc, double phi_x, double phi_y);
// The same with a height made of two modes: (R/2)(C(c t + phi_z) + C(d t)).
void construct_2mode_lissajous(int a, int b, int c, int d, int n, int argc, double phi_x, double phi_y,
                               double phi_z);
