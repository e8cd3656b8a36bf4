// Topology of closed polygons for tests: the winding of a polygon about an axis and the linking
// number of two polygons, computed independently of the program's own crossing code.
#pragma once
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/vec.h"

namespace curve_topology {

// Total turning of the angle atan2(v, u) along the closed polygon, in whole turns.
template <typename F>
inline double winding(const std::vector<Vec3>& beads, F uv) {
    double total = 0;
    for (size_t i = 0; i < beads.size(); i++) {
        std::pair<double, double> a = uv(beads[i]), b = uv(beads[(i + 1) % beads.size()]);
        double d = std::atan2(b.second, b.first) - std::atan2(a.second, a.first);
        while (d > M_PI) d -= 2 * M_PI;
        while (d < -M_PI) d += 2 * M_PI;
        total += d;
    }
    return total / (2 * M_PI);
}

// The linking number of two closed polygons: half the signed crossings of a generic projection.
inline double linking_number(std::vector<Vec3> a, std::vector<Vec3> b) {
    // A fixed, generic tilt of the view so that no two segments project onto one line.
    auto tilt = [](Vec3 p) {
        double c1 = std::cos(0.3137), s1 = std::sin(0.3137), c2 = std::cos(0.5711), s2 = std::sin(0.5711);
        Vec3 q = {p.x, c1 * p.y - s1 * p.z, s1 * p.y + c1 * p.z};
        return Vec3{c2 * q.x + s2 * q.z, q.y, -s2 * q.x + c2 * q.z};
    };
    for (Vec3& p : a) p = tilt(p);
    for (Vec3& p : b) p = tilt(p);
    int sum = 0;
    for (size_t i = 0; i < a.size(); i++) {
        Vec3 p0 = a[i], p1 = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); j++) {
            Vec3 q0 = b[j], q1 = b[(j + 1) % b.size()];
            double dx = p1.x - p0.x, dy = p1.y - p0.y, ex = q1.x - q0.x, ey = q1.y - q0.y;
            double den = dx * ey - dy * ex;
            if (den == 0) continue;
            double s = ((q0.x - p0.x) * ey - (q0.y - p0.y) * ex) / den;
            double t = ((q0.x - p0.x) * dy - (q0.y - p0.y) * dx) / den;
            if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
            double za = p0.z + s * (p1.z - p0.z), zb = q0.z + t * (q1.z - q0.z);
            sum += (den > 0 ? 1 : -1) * (za > zb ? 1 : -1);
        }
    }
    return sum / 2.0;
}

}  // namespace curve_topology
