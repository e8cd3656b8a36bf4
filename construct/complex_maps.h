// Maps of the complex plane for the constructions: the principal square root, a truncated Laurent
// series of an elliptic function, and the conformal map of the square onto the disc built from them.
#pragma once

struct Complex {
    double re;
    double im;
};

// The principal square root: the result has a real part of 0 or more.
Complex complex_sqrt(Complex z);
// P(z) = 1/z^2 + c1 z^2 + c2 z^4 + c3 z^6 + c4 z^8 (Weierstrass-type series of the square lattice).
Complex elliptic_series(Complex z);
// Sends the point (u, v) of the square |u| + |v| <= 1 (turned by 45 degrees) into the unit disc;
// (0, 0), the pole of the series, goes to its limit, the origin.
void conformal_square_to_disc(double* x, double* y, double u, double v);
