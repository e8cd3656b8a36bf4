// Owns the sampling of cubic Bezier curves at equal parameter steps; allocates nothing.
#include "construct/bezier_points.h"

// B(s) = (1-s)^3 P0 + 3 s (1-s)^2 P1 + 3 s^2 (1-s) P2 + s^3 P3 at s = i/n, i = 0..n.
void bezier_points(Vec3* out, int n, const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3) {
    for (int i = 0; i <= n; i++) {
        const double s = n > 0 ? static_cast<double>(i) / n : 0.0, r = 1.0 - s;
        const double b0 = r * r * r, b1 = 3 * s * r * r, b2 = 3 * s * s * r, b3 = s * s * s;
        out[i].x = b0 * p0->x + b1 * p1->x + b2 * p2->x + b3 * p3->x;
        out[i].y = b0 * p0->y + b1 * p1->y + b2 * p2->y + b3 * p3->y;
        out[i].z = b0 * p0->z + b1 * p1->z + b2 * p2->z + b3 * p3->z;
    }
}
