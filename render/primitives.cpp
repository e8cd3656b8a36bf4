// Cylinder sides and bead spheres through the draw hooks; no GL call of its own, so a drawing
// method that writes files or draws nothing gets every quad the same way the screen does.
#include "render/primitives.h"

#include <cmath>

#include "core/parameters.h"
#include "render/draw_hooks.h"

static const int kSphereSlices = 12;
static const int kSphereStacks = 8;

static void emit(const Vec3& normal, const Vec3& point) {
    draw_hooks.normal(&normal.x);
    draw_hooks.vertex(&point.x);
}

// u and w span the plane across the axis d = a - b (u from the perpendicular of the tube code,
// w = d x u), both of length r; facet i runs between the angles 2 pi i / n and 2 pi (i + 1) / n.
void draw_cylinder_segment(double r, const Vec3* a, const Vec3* b) {
    if (equal_vectors(a, b) || !draw_hooks.begin_quads) return;
    int n = params.nsegments < 3 ? 3 : params.nsegments;
    Vec3 d{0, 0, 0}, u{0, 0, 0}, w{0, 0, 0}, p{0, 0, 0};
    subtract_vectors(&d, a, b);
    perpendicular_vector(&p, &d);
    unit_vector(&u, &p);
    cross_product(&p, &d, &u);
    unit_vector(&w, &p);
    for (int i = 0; i < n; i++) {
        double t1 = 2 * M_PI * i / n, t2 = 2 * M_PI * (i + 1) / n;
        Vec3 n1{std::cos(t1) * u.x + std::sin(t1) * w.x, std::cos(t1) * u.y + std::sin(t1) * w.y,
                std::cos(t1) * u.z + std::sin(t1) * w.z};
        Vec3 n2{std::cos(t2) * u.x + std::sin(t2) * w.x, std::cos(t2) * u.y + std::sin(t2) * w.y,
                std::cos(t2) * u.z + std::sin(t2) * w.z};
        Vec3 o1, o2, c;
        mult_vector(&o1, &n1, r);
        mult_vector(&o2, &n2, r);
        draw_hooks.begin_quads();
        emit(n2, *add_vector(&c, a, &o2));
        emit(n1, *add_vector(&c, a, &o1));
        emit(n1, *add_vector(&c, b, &o1));
        emit(n2, *add_vector(&c, b, &o2));
        draw_hooks.end_quads();
    }
}

static Vec3 sphere_direction(int slice, int stack) {
    double phi = M_PI * stack / kSphereStacks - M_PI / 2;
    double theta = 2 * M_PI * slice / kSphereSlices;
    return Vec3{std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
}

void draw_bead_sphere(double r, const Vec3* p) {
    if (!draw_hooks.begin_quads) return;
    for (int j = 0; j < kSphereStacks; j++) {
        for (int i = 0; i < kSphereSlices; i++) {
            const Vec3 corners[4] = {sphere_direction(i, j), sphere_direction(i + 1, j), sphere_direction(i + 1, j + 1),
                                     sphere_direction(i, j + 1)};
            draw_hooks.begin_quads();
            for (const Vec3& n : corners) {
                Vec3 q{p->x + r * n.x, p->y + r * n.y, p->z + r * n.z};
                emit(n, q);
            }
            draw_hooks.end_quads();
        }
    }
}
