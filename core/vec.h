// Vectors and matrices shared by every module. Operations take the output first and return it.
#pragma once

struct Vec3 {
    double x, y, z;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct IVec3 {
    int x, y, z;
};

// Nine doubles by rows.
struct Matrix3 {
    double m[9];
};

// Sixteen doubles in column-major order; translation in elements 12 to 14.
struct Matrix4 {
    double m[16];
};

#include <cmath>
#include <climits>

// Nearest integer, halves away from zero; clamped to the int range (NaN gives 0).
inline int round_to_int(double x) {
    if (!(x == x)) return 0;
    double r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
    if (r >= 2147483647.0) return INT_MAX;
    if (r <= -2147483648.0) return INT_MIN;
    return static_cast<int>(r);
}
