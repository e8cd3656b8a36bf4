// Cylinders between beads: straight and mitred ones emitted face by face through the draw hooks
// (begin and end of every face through the same table, so a writer sees whole faces), and the wire
// form the edit overlays draw straight into GL.
#include <GL/gl.h>
#include <cmath>

#include "core/geometry.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"

// The corners of facet i of the cylinder from a to b: a + o2, a + o1, b + o1, b + o2, where o1 and
// o2 are the radial offsets at the facet's two angles.
static void cylinder_frame(double r, const Vec3* a, const Vec3* b, Vec3* u, Vec3* w) {
    Vec3 d, perp, t;
    subtract_vectors(&d, a, b);
    perpendicular_vector(&perp, &d);
    *u = perp;
    normalize_vector(u, &perp);
    cross_product(&t, &d, u);
    *w = t;
    normalize_vector(w, &t);
    mult_vector(u, u, r);
    mult_vector(w, w, r);
}

static Vec3 radial(const Vec3& u, const Vec3& w, int i) {
    return {ring_cos[i] * u.x + ring_sin[i] * w.x, ring_cos[i] * u.y + ring_sin[i] * w.y,
            ring_cos[i] * u.z + ring_sin[i] * w.z};
}

void draw_cylinder_segment(double r, const Vec3* a, const Vec3* b) {
    if (equal_vectors(a, b)) return;
    update_thing_for_ncur_nseg();
    Vec3 u, w;
    cylinder_frame(r, a, b, &u, &w);
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        Vec3 o1 = radial(u, w, i), o2 = radial(u, w, i + 1);
        add_vector(&face_vertices[0], a, &o2);
        add_vector(&face_vertices[1], a, &o1);
        add_vector(&face_vertices[2], b, &o1);
        add_vector(&face_vertices[3], b, &o2);
        Vec3 n1 = o1, n2 = o2;
        normalize_vector(&n1, &o1);
        normalize_vector(&n2, &o2);
        face_normals[0] = n2;
        face_normals[1] = n1;
        face_normals[2] = n1;
        face_normals[3] = n2;
        emit_face_through_hooks();
    }
}

void draw_wire_cylinder(double r, const Vec3* a, const Vec3* b) {
    if (!graphics_enabled || equal_vectors(a, b)) return;
    update_thing_for_ncur_nseg();
    Vec3 u, w;
    cylinder_frame(r, a, b, &u, &w);
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        Vec3 o1 = radial(u, w, i), o2 = radial(u, w, i + 1), c[4];
        add_vector(&c[0], a, &o2);
        add_vector(&c[1], a, &o1);
        add_vector(&c[2], b, &o1);
        add_vector(&c[3], b, &o2);
        glBegin(GL_LINE_LOOP);
        for (const Vec3& v : c) glVertex3d(v.x, v.y, v.z);
        glEnd();
    }
}

static Vec3 unit_of(const Vec3& v) {
    Vec3 out = v;
    normalize_vector(&out, &v);
    return out;
}

// A the bisector of the corner at J, T the direction through the joint, B = T x A: A and B span the
// mitre plane. A straight joint gets the plane perpendicular to the path.
static void get_bevelled_triad(const Vec3* P, const Vec3* J, const Vec3* N, Vec3* A, Vec3* B, Vec3* T) {
    Vec3 e0, e1, t;
    subtract_vectors(&t, N, J);
    e1 = unit_of(t);
    subtract_vectors(&t, P, J);
    e0 = unit_of(t);
    Vec3 bis = {(e0.x + e1.x) / 2, (e0.y + e1.y) / 2, (e0.z + e1.z) / 2};
    Vec3 through = {(e1.x - e0.x) / 2, (e1.y - e0.y) / 2, (e1.z - e0.z) / 2};
    *T = unit_of(through);
    if (is_zero_vector(&bis)) {
        // A straight joint has no bisector; its mitre plane is the plane perpendicular to the path.
        perpendicular_pair(A, B, T);
        return;
    }
    *A = unit_of(bis);
    Vec3 c;
    cross_product(&c, T, A);
    *B = unit_of(c);
}

// The point of the mitre plane at J (spanned by A, B) in the direction m = cos_k A + sin_k B whose
// offset projects to r on the facet normal n.
static Vec3 mitre_point(const Vec3* J, const Vec3& A, const Vec3& B, int k, const Vec3& n, double r) {
    Vec3 m = {ring_cos[k] * A.x + ring_sin[k] * B.x, ring_cos[k] * A.y + ring_sin[k] * B.y,
              ring_cos[k] * A.z + ring_sin[k] * B.z};
    double nm = dot_product(&n, &m);
    // A plane almost along the normal (a reversal of the path) would send the corner to infinity.
    if (std::fabs(nm) < 1e-9) return {J->x + r * n.x, J->y + r * n.y, J->z + r * n.z};
    double s = r / nm;
    return {J->x + s * m.x, J->y + s * m.y, J->z + s * m.z};
}

// The table index k whose mitre direction lies closest to u (the first maximum wins).
static int phase_index(const Vec3& u, const Vec3& A, const Vec3& B, int n) {
    int best = 0;
    double best_dot = -2;
    for (int k = 0; k < n; k++) {
        Vec3 m = {ring_cos[k] * A.x + ring_sin[k] * B.x, ring_cos[k] * A.y + ring_sin[k] * B.y,
                  ring_cos[k] * A.z + ring_sin[k] * B.z};
        double d = dot_product(&u, &m);
        if (d > best_dot) {
            best_dot = d;
            best = k;
        }
    }
    return best;
}

void draw_bevelled_cylinder(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, double r) {
    update_thing_for_ncur_nseg();
    int n = params.nsegments;
    if (n < 2) return;
    Vec3 t, d, u, w;
    subtract_vectors(&t, p2, p1);
    d = unit_of(t);
    perpendicular_pair(&u, &w, &d);
    Vec3 A1, B1, T1, A2, B2, T2;
    get_bevelled_triad(p0, p1, p2, &A1, &B1, &T1);
    get_bevelled_triad(p1, p2, p3, &A2, &B2, &T2);
    int k1 = phase_index(u, A1, B1, n), k2 = phase_index(u, A2, B2, n);
    for (int i = 0; i < n; i++) {
        int i1 = (i + 1) % n;
        Vec3 na = radial(u, w, i1), nb = radial(u, w, i);
        face_vertices[0] = mitre_point(p2, A2, B2, (k2 + 1) % n, na, r);
        face_vertices[1] = mitre_point(p2, A2, B2, k2 % n, nb, r);
        face_vertices[2] = mitre_point(p1, A1, B1, k1 % n, nb, r);
        face_vertices[3] = mitre_point(p1, A1, B1, (k1 + 1) % n, na, r);
        face_normals[0] = na;
        face_normals[1] = nb;
        face_normals[2] = nb;
        face_normals[3] = na;
        emit_face_through_hooks();
        k1++;
        k2++;
    }
}
