// Draws the cap grids (meridians and rings about +z) and the angle fans the DNA looping display
// puts on the utility sphere. Plain GL; nothing without graphics.
#include "render/tubes/sphere_rings.h"

#include <GL/gl.h>

#include <cmath>

#include "core/runtime.h"

namespace {
constexpr double kDeg = M_PI / 180.0;
void sphere_vertex(double polar, double azimuth) {
    const double s = std::sin(polar * kDeg);
    glVertex3d(s * std::cos(azimuth * kDeg), s * std::sin(azimuth * kDeg), std::cos(polar * kDeg));
}
}  // namespace

void draw_sphere_rings(const double* polar, int polar_count, const double* azimuth, int azimuth_count) {
    if (!graphics_enabled) return;
    for (int j = 0; j < azimuth_count; j++) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < polar_count; i++) sphere_vertex(polar[i], azimuth[j]);
        glEnd();
    }
    for (int i = 0; i < polar_count; i++) {
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j < azimuth_count; j++) sphere_vertex(polar[i], azimuth[j]);
        glEnd();
    }
}

// The directions between a and b are the slerp of the two: sin((1-t)A) a + sin(tA) b over sin A.
void draw_angle_arc(double radius, const Vec3* point, const Vec3* a, const Vec3* b) {
    if (!graphics_enabled) return;
    double c = dot_product(a, b);
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    const double angle = std::acos(c), s = std::sin(angle);
    const int steps = 24;
    Vec3 n;
    cross_product(&n, a, b);
    if (vector_length(&n) > 0) glNormal3d(n.x / vector_length(&n), n.y / vector_length(&n), n.z / vector_length(&n));
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(point->x, point->y, point->z);
    for (int k = 0; k <= steps; k++) {
        const double t = static_cast<double>(k) / steps;
        double p = 1 - t, q = t;
        if (s > 1e-9) p = std::sin((1 - t) * angle) / s, q = std::sin(t * angle) / s;
        glVertex3d(point->x + radius * (p * a->x + q * b->x), point->y + radius * (p * a->y + q * b->y),
                   point->z + radius * (p * a->z + q * b->z));
    }
    glEnd();
}
