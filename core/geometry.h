// Geometric constructions on the vector layer: frames, random directions, coordinate
// conversions, planes and spheres, 2-D line and segment tests, point-segment and
// segment-segment distances (the basis of every crossing, contact and thickness computation).
// Conventions of vec.h: output first, plain caller-owned arrays, no allocation.
#pragma once

#include "core/parameters.h"
#include "core/random.h"  // random_unit_vector steps the generator inline, so it lives there
#include "core/vec.h"

// ---- Frames and perpendiculars (a frame is three Vec3 e1, e2, e3 in a row) ----

// u = unit(d x A), A = x axis when d.z^2 > d.x^2 + d.y^2, else z (u stays unnormalised when
// zero); w = d x u. For unit d, (u, w, d) is right-handed orthonormal. Returns u.
Vec3* perpendicular_pair(Vec3* u, Vec3* w, const Vec3* d);
// The same, with z used unless d lies within about 1.3 degrees of it.
Vec3* perpendicular_pair_z(Vec3* u, Vec3* w, const Vec3* d);
Vec3* frame_from_direction(Vec3* frame);  // e1, e2 from e3
void rotate_frame(Vec3* frame, double angle);  // turns e1, e2 about e3
// sin(t) n + cos(t) (a x n) with n = unit(b x a): direction at angle t perpendicular to a.
void perpendicular_at_angle(Vec3* out, const Vec3* a, const Vec3* b, double t);
void random_frame(Vec3* u, Vec3* w, Vec3* d);

// ---- Random directions ----

// Uniform on the cap of full opening angle a about z (a = 0 gives (0, 0, 1)); two draws.
Vec3* random_direction_in_cone(Vec3* out, double a);
// Each component uniform in (-a, a), drawn x, y, z.
Vec3* random_vector_in_cube(Vec3* out, double a);
// Tallies n (1000 when given < 1) random unit vectors against 20 dodecahedral directions.
void test_random_directions(int n, int given);
extern const Vec3 kTestDirections[20];

// ---- Coordinate conversions ----

Vec3* spherical_to_cartesian(Vec3* out, double r, double theta, double phi);
void cartesian_to_spherical(const Vec3* v, double* r, double* theta, double* phi);
Vec3* cylindrical_to_cartesian(Vec3* out, double r, double theta, double z);
void cartesian_to_cylindrical(const Vec3* v, double* r, double* theta, double* z);
// v becomes (v[k], v[k+1], v[k+2]) with indices mod 3 (negative k counts backwards).
Vec3* rotate_components(Vec3* v, int k);

// ---- Planes, triangles and spheres (a plane is A, B, C, D of A x + B y + C z + D = 0) ----

Vec3* triangle_normal(Vec3* out, const Vec3* a, const Vec3* b, const Vec3* c);
double* plane_through_points(double* plane, const Vec3* p1, const Vec3* p2, const Vec3* p3);
double* plane_from_matrix(double* plane, const Matrix3* m);
inline bool plane_side(const Vec3* p, double A, double B, double C, double D) {
    return A * p->x + B * p->y + C * p->z + D > 0;
}
inline bool is_behind(const Vec3* p, const Vec3* q, const Vec3* n) {
    return (p->x - q->x) * n->x + (p->y - q->y) * n->y + (p->z - q->z) * n->z < 0;
}
// The sphere through p[0..3]. Coplanar points print the determinant note; false then.
bool sphere_through_points(Vec3* centre, double* radius, const Vec3* p);
// Vector from c to where a tangent from q touches the sphere of radius r about c (e a unit
// vector perpendicular to c - q).
Vec3* tangent_point_offset(Vec3* out, const Vec3* c, const Vec3* q, const Vec3* e, double r);

// ---- 2-D lines, rays and segments (x and y only; a line is a, b, c of a x + b y + c = 0) ----

double* line_through_points_2d(double* out, const Vec3* p, const Vec3* q);
bool intersect_lines_2d(Vec3* out, const Vec3* p1, const Vec3* p2, const Vec3* q1, const Vec3* q2);
bool line_slope_intercept(Vec3* out, double x1, double y1, double x2, double y2);
// a lies to the right of the line through b in direction d.
inline bool right_of_line_2d(const Vec3* a, const Vec3* b, const Vec3* d) {
    return (a->x - b->x) * d->y - (a->y - b->y) * d->x > 0;
}
inline bool not_right_of_line_2d(const Vec3* a, const Vec3* b, const Vec3* d) { return !right_of_line_2d(a, b, d); }
bool ray_hits_segment_2d(const Vec3* p, const Vec3* dir, const Vec3* a, const Vec3* b);
// Inside the band of half-width h about a-b (for a-b along x: 0 < x <= L, -h <= y < h).
bool point_in_segment_band(const Vec3* a, const Vec3* b, const Vec3* p, double h);
// Parameters s (along a) and t (along b) in length units; outputs may be null. t is stored
// before it is range-tested.
bool segments_intersect_2d(const Vec3* a0, const Vec3* a1, const Vec3* b0, const Vec3* b1, Vec3* point, double* s,
                           double* t);
// Division-free test; collinear overlapping segments count as crossing.
bool segments_cross_2d(const Vec3* A, const Vec3* B, const Vec3* C, const Vec3* D);

// ---- Points and segments in space ----

// The point of a-b closest to p into out; returns its distance. a = b (below 1e-7 squared) gives a.
double closest_point_on_segment(Vec3* out, const Vec3* p, const Vec3* a, const Vec3* b);
double distance_to_segment(const Vec3* p, const Vec3* a, const Vec3* b);
// Brute force on an n by n parameter grid (far ends never sampled).
double sampled_segment_distance(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, Vec3* outp,
                                Vec3* outq, int n);
// The end-clamped case of closest_points_on_segments: the 2-D candidate search in the plane
// seen along the line joining the unclamped points.
// s and t are the unclamped line parameters (length units) along uhat and vhat.
double closest_points_clamped(const Vec3* p0, const Vec3* q0, const Vec3* uhat, double Lp, const Vec3* vhat,
                              double Lq, double s, double t, Vec3* outp, Vec3* outq);

// Closest points of segments p0-p1 and q0-q1 into outp, outq; returns their distance.
// A first segment shorter than 1e-5 counts as the point p0 (outputs left unwritten); a second
// one that short counts as the point q0. The common case, lines' closest points inside both
// segments, is solved inline; only end cases go out of line.
inline double closest_points_on_segments(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, Vec3* outp,
                                         Vec3* outq) {
    Vec3 u = {p1->x - p0->x, p1->y - p0->y, p1->z - p0->z};
    double Lp = vector_length(&u);
    if (Lp < 1e-5) return distance_to_segment(p0, q0, q1);
    Vec3 v = {q1->x - q0->x, q1->y - q0->y, q1->z - q0->z};
    double Lq = vector_length(&v);
    if (Lq < 1e-5) {
        Vec3 on_p;
        double d = closest_point_on_segment(&on_p, q0, p0, p1);
        *outp = on_p;
        *outq = *q0;
        return d;
    }
    double ip = 1.0 / Lp, iq = 1.0 / Lq;
    Vec3 uh = {u.x * ip, u.y * ip, u.z * ip};
    Vec3 vh = {v.x * iq, v.y * iq, v.z * iq};
    Vec3 w = {q0->x - p0->x, q0->y - p0->y, q0->z - p0->z};
    Vec3 n;
    cross_product(&n, &uh, &vh);
    double nn = dot_product(&n, &n);
    double s, t;
    if (nn < 1e-5) {  // nearly parallel
        s = dot_product(&w, &uh);
        t = 0.0;
    } else {
        Vec3 wv, wu;
        cross_product(&wv, &w, &vh);
        cross_product(&wu, &w, &uh);
        s = dot_product(&wv, &n) / nn;
        t = dot_product(&wu, &n) / nn;
    }
    if (s > Lp || t > Lq || t < 0.0 || s < 0.0) return closest_points_clamped(p0, q0, &uh, Lp, &vh, Lq, s, t, outp, outq);
    set_vector(outp, p0->x + s * uh.x, p0->y + s * uh.y, p0->z + s * uh.z);
    set_vector(outq, q0->x + t * vh.x, q0->y + t * vh.y, q0->z + t * vh.z);
    return vector_distance(outp, outq);
}

// True when the segments' bounding boxes, one widened by margin, meet on every axis.
inline bool segment_boxes_meet(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, double margin) {
    for (int i = 0; i < 3; i++) {
        double a0 = (*p0)[i], a1 = (*p1)[i], b0 = (*q0)[i], b1 = (*q1)[i];
        double alo = a0 < a1 ? a0 : a1, ahi = a0 < a1 ? a1 : a0;
        double blo = b0 < b1 ? b0 : b1, bhi = b0 < b1 ? b1 : b0;
        if (ahi + margin < blo || bhi + margin < alo) return false;
    }
    return true;
}

// The close-segment distance: 1e6 for pairs whose boxes, widened by the parameter close, do not
// meet (no square root spent on them), else closest_points_on_segments.
inline double segment_distance_if_close(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, Vec3* outp,
                                        Vec3* outq) {
    if (!segment_boxes_meet(p0, p1, q0, q1, params.close)) return 1e6;
    return closest_points_on_segments(p0, p1, q0, q1, outp, outq);
}
// The same, counting which box test rejected each pair (a diagnostic).
double segment_distance_counted(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, Vec3* outp,
                                Vec3* outq);

// ---- Developer checks ----
// Developer check: a rotated triad from "rtriad.k" against a ray record from "rays.dat".
void run_triad_ray_test();
