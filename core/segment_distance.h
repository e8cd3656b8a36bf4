// The squared distance of two segments, inlined for the collision test and the minimum-distance
// search, which run it for every nearby segment pair of every step.
#pragma once
#include "core/vec.h"

// Closest points of p0 + s (p1 - p0) and q0 + t (q1 - q0), s and t in [0, 1]: minimise over s for
// the clamped t and back again (the classic clamped solution, exact for parallel and degenerate
// segments too); the points always lie on the segments, so the value is never below the true one
// by more than rounding.
inline double segment_distance_squared(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    const double vx = q1.x - q0.x, vy = q1.y - q0.y, vz = q1.z - q0.z;
    const double wx = p0.x - q0.x, wy = p0.y - q0.y, wz = p0.z - q0.z;
    const double a = ux * ux + uy * uy + uz * uz;
    const double e = vx * vx + vy * vy + vz * vz;
    const double f = vx * wx + vy * wy + vz * wz;
    constexpr double tiny = 1e-300;
    double s, t;
    if (a <= tiny && e <= tiny) {
        s = t = 0.0;
    } else if (a <= tiny) {
        s = 0.0;
        t = f / e;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
    } else {
        const double c = ux * wx + uy * wy + uz * wz;
        if (e <= tiny) {
            t = 0.0;
            s = -c / a;
            s = s < 0 ? 0 : (s > 1 ? 1 : s);
        } else {
            const double b = ux * vx + uy * vy + uz * vz;
            const double denom = a * e - b * b;
            s = denom > 0 ? (b * f - c * e) / denom : 0.0;
            s = s < 0 ? 0 : (s > 1 ? 1 : s);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = -c / a;
                s = s < 0 ? 0 : (s > 1 ? 1 : s);
            } else if (t > 1) {
                t = 1;
                s = (b - c) / a;
                s = s < 0 ? 0 : (s > 1 ? 1 : s);
            }
        }
    }
    const double dx = wx + ux * s - vx * t;
    const double dy = wy + uy * s - vy * t;
    const double dz = wz + uz * s - vz * t;
    return dx * dx + dy * dy + dz * dz;
}
