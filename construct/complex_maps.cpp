// Owns the complex-plane maps the coordinate transforms use; pure functions, no state.
#include "construct/complex_maps.h"

#include <cmath>

static Complex mul(Complex a, Complex b) { return Complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

static Complex reciprocal(Complex z) {
    const double d = z.re * z.re + z.im * z.im;
    return Complex{z.re / d, -z.im / d};
}

// r = sqrt|z|, theta = arg z in (-pi, pi]; the root is r e^(i theta / 2).
Complex complex_sqrt(Complex z) {
    const double r = std::sqrt(std::hypot(z.re, z.im));
    double theta = std::atan2(z.im, z.re);
    if (theta > M_PI) theta -= 2 * M_PI;
    return Complex{r * std::cos(theta / 2), r * std::sin(theta / 2)};
}

// Coefficients of the Laurent series of the elliptic function whose inverse square root maps the
// square onto the disc (the square lattice with K = K(1/sqrt 2)).
static const double kC1 = 0.00158367705168545;
static const double kC2 = 3.880791916685714e-5;
static const double kC3 = 8.360110013450399e-7;
static const double kC4 = 1.6761603002240615e-8;

Complex elliptic_series(Complex z) {
    const Complex w = mul(z, z), w2 = mul(w, w), w3 = mul(w2, w), w4 = mul(w3, w);
    const Complex inv = reciprocal(w);
    return Complex{inv.re + kC1 * w.re + kC2 * w2.re + kC3 * w3.re + kC4 * w4.re,
                   inv.im + kC1 * w.im + kC2 * w2.im + kC3 * w3.im + kC4 * w4.im};
}

// z = K e^(i pi/4) (u + i v); result = sqrt(1 / P(z)) / 2 (principal root).
void conformal_square_to_disc(double* x, double* y, double u, double v) {
    static const double kK = 1.854074677;  // K(1/sqrt 2)
    static const double kS = 0.707106781186548;
    if (u == 0 && v == 0) {
        // The pole of P: 1/P tends to 0 there.
        *x = 0;
        *y = 0;
        return;
    }
    const Complex z{kK * kS * (u - v), kK * kS * (u + v)};
    const Complex q = reciprocal(elliptic_series(z));
    const Complex root = complex_sqrt(q);
    *x = root.re / 2;
    *y = root.im / 2;
}
