// Geometric constructions: frames, random directions, conversions, planes, spheres, 2-D tests,
// point-segment and segment-segment distances.
#include "core/geometry.h"

#include <cstdio>

#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/runtime.h"

static constexpr double kTwoPi = 6.283185307179586;

// ---- Frames ----

static Vec3* finish_perpendicular_pair(Vec3* u, Vec3* w, const Vec3* d, const Vec3* raw) {
    *u = *raw;
    normalize_vector(u, raw);  // a zero d x A stays zero
    cross_product(w, d, u);
    return u;
}

Vec3* perpendicular_pair(Vec3* u, Vec3* w, const Vec3* d) {
    Vec3 raw;
    perpendicular_vector(&raw, d);
    return finish_perpendicular_pair(u, w, d, &raw);
}

Vec3* perpendicular_pair_z(Vec3* u, Vec3* w, const Vec3* d) {
    Vec3 raw;
    perpendicular_vector_z(&raw, d);
    return finish_perpendicular_pair(u, w, d, &raw);
}

Vec3* frame_from_direction(Vec3* frame) {
    perpendicular_pair(&frame[0], &frame[1], &frame[2]);
    return frame;
}

void rotate_frame(Vec3* frame, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    Vec3 e1 = {c * frame[0].x + s * frame[1].x, c * frame[0].y + s * frame[1].y, c * frame[0].z + s * frame[1].z};
    frame[0] = e1;
    cross_product(&frame[1], &frame[2], &frame[0]);
}

void perpendicular_at_angle(Vec3* out, const Vec3* a, const Vec3* b, double t) {
    Vec3 raw, n, an;
    cross_product(&raw, b, a);
    n = raw;
    normalize_vector(&n, &raw);
    cross_product(&an, a, &n);
    double s = std::sin(t), c = std::cos(t);
    set_vector(out, s * n.x + c * an.x, s * n.y + c * an.y, s * n.z + c * an.z);
}

void random_frame(Vec3* u, Vec3* w, Vec3* d) {
    random_unit_vector(d);
    Vec3 u0, w0;
    perpendicular_pair(&u0, &w0, d);
    double phi = random_between(0.0, kTwoPi);
    double c = std::cos(phi), s = std::sin(phi);
    set_vector(u, c * u0.x + s * w0.x, c * u0.y + s * w0.y, c * u0.z + s * w0.z);
    cross_product(w, d, u);
}

// ---- Random directions ----

// Uniform on a cap: cos(theta) uniform in [cos(a / 2), 1], phi uniform in [0, 2 pi).
Vec3* random_direction_in_cone(Vec3* out, double a) {
    double c = std::cos(a / 2);
    double cos_theta = c + (1.0 - c) * rand_uniform();
    double phi = kTwoPi * rand_uniform();
    double s2 = 1.0 - cos_theta * cos_theta;
    double sin_theta = s2 > 0.0 ? std::sqrt(s2) : 0.0;
    return set_vector(out, sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta);
}

Vec3* random_vector_in_cube(Vec3* out, double a) {
    double x = random_between(-a, a);
    double y = random_between(-a, a);
    double z = random_between(-a, a);
    return set_vector(out, x, y, z);
}

// Vertices of a regular dodecahedron; entry 19 - i is the opposite of entry i.
const Vec3 kTestDirections[20] = {
    {-0.785028, -0.563652, -0.256960}, {-0.835106, -0.351989, 0.422731}, {-0.744815, 0.019048, -0.667000},
    {-0.175455, -0.927422, -0.330310}, {-0.825843, 0.361525, 0.432763},  {-0.770040, 0.590838, -0.240728},
    {-0.256483, -0.584945, 0.769452},  {0.151203, -0.940582, 0.304047},  {-0.110389, 0.015405, -0.993769},
    {0.241495, -0.569545, -0.785684},  {-0.241495, 0.569545, 0.785684},  {0.110389, -0.015405, 0.993769},
    {-0.151203, 0.940582, -0.304047},  {0.256483, 0.584945, -0.769452},  {0.770040, -0.590838, 0.240728},
    {0.825843, -0.361525, -0.432763},  {0.175455, 0.927422, 0.330310},   {0.744815, -0.019048, 0.667000},
    {0.835106, 0.351989, -0.422731},   {0.785028, 0.563652, 0.256960},
};

void test_random_directions(int n, int given) {
    int count = given < 1 ? 1000 : n;
    int tally[20] = {0};
    for (int k = 0; k < count; k++) {
        // A stop ends the draws; the tally of those made is still printed, its sum says how many.
        if ((k & 4095) == 0 && !long_loop_may_go_on("random test")) break;
        Vec3 v;
        random_unit_vector(&v);
        int best = 0;
        double best_dot = -2.0;
        for (int i = 0; i < 20; i++) {
            double d = dot_product(&v, &kTestDirections[i]);
            if (d > best_dot) {
                best_dot = d;
                best = i;
            }
        }
        tally[best]++;
    }
    int sum = 0;
    for (int i = 0; i < 20; i++) {
        print_format("%2d: %d\n", i, tally[i]);
        sum += tally[i];
    }
    print_format("   ----------\n   %d\n", sum);
}

// ---- Coordinate conversions ----

Vec3* spherical_to_cartesian(Vec3* out, double r, double theta, double phi) {
    double st = std::sin(theta);
    return set_vector(out, r * st * std::cos(phi), r * st * std::sin(phi), r * std::cos(theta));
}

void cartesian_to_spherical(const Vec3* v, double* r, double* theta, double* phi) {
    double len = vector_length(v);
    *r = len;
    *phi = std::atan2(v->y, v->x);
    if (len == 0.0) {
        *theta = 0.0;
        return;
    }
    double c = v->z / len;
    *theta = std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));  // rounding may leave [-1, 1]
}

Vec3* cylindrical_to_cartesian(Vec3* out, double r, double theta, double z) {
    return set_vector(out, r * std::cos(theta), r * std::sin(theta), z);
}

void cartesian_to_cylindrical(const Vec3* v, double* r, double* theta, double* z) {
    *r = std::sqrt(v->x * v->x + v->y * v->y);
    *theta = std::atan2(v->y, v->x);
    *z = v->z;
}

Vec3* rotate_components(Vec3* v, int k) {
    int s = k % 3;
    if (s < 0) s += 3;
    Vec3 c = *v;
    return set_vector(v, c[s], c[(s + 1) % 3], c[(s + 2) % 3]);
}

// ---- Planes, triangles and spheres ----

Vec3* triangle_normal(Vec3* out, const Vec3* a, const Vec3* b, const Vec3* c) {
    Vec3 ab, ac, n;
    subtract_vectors(&ab, b, a);
    subtract_vectors(&ac, c, a);
    cross_product(&n, &ab, &ac);
    *out = n;
    return normalize_vector(out, &n);
}

static double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) + b * (f * g - d * i) + c * (d * h - e * g);
}

// With P the matrix of the points as rows: D = -det P, and A, B, C are det P with column 0, 1
// or 2 replaced by ones (Cramer's rule for A x + B y + C z = -D through the three points).
double* plane_through_points(double* plane, const Vec3* p1, const Vec3* p2, const Vec3* p3) {
    plane[0] = det3(1, p1->y, p1->z, 1, p2->y, p2->z, 1, p3->y, p3->z);
    plane[1] = det3(p1->x, 1, p1->z, p2->x, 1, p2->z, p3->x, 1, p3->z);
    plane[2] = det3(p1->x, p1->y, 1, p2->x, p2->y, 1, p3->x, p3->y, 1);
    plane[3] = -det3(p1->x, p1->y, p1->z, p2->x, p2->y, p2->z, p3->x, p3->y, p3->z);
    return plane;
}

double* plane_from_matrix(double* plane, const Matrix3* m) {
    Vec3 p1 = {m->m[0], m->m[1], m->m[2]}, p2 = {m->m[3], m->m[4], m->m[5]}, p3 = {m->m[6], m->m[7], m->m[8]};
    return plane_through_points(plane, &p1, &p2, &p3);
}

// The centre solves 2 (p_i - p0) . c = |p_i|^2 - |p0|^2 for i = 1, 2, 3.
bool sphere_through_points(Vec3* centre, double* radius, const Vec3* p) {
    Matrix3 M;
    double b[3];
    for (int i = 0; i < 3; i++) {
        M.m[3 * i] = p[i + 1].x - p[0].x;
        M.m[3 * i + 1] = p[i + 1].y - p[0].y;
        M.m[3 * i + 2] = p[i + 1].z - p[0].z;
        b[i] = (vector_length_squared(&p[i + 1]) - vector_length_squared(&p[0])) / 2;
    }
    bool solvable = matrix_determinant(&M) != 0.0;
    invert_matrix(&M);  // coplanar points: prints the note and leaves M as it was
    set_vector(centre, M.m[0] * b[0] + M.m[1] * b[1] + M.m[2] * b[2], M.m[3] * b[0] + M.m[4] * b[1] + M.m[5] * b[2],
               M.m[6] * b[0] + M.m[7] * b[1] + M.m[8] * b[2]);
    *radius = vector_distance(&p[0], centre);
    return solvable;
}

Vec3* tangent_point_offset(Vec3* out, const Vec3* c, const Vec3* q, const Vec3* e, double r) {
    Vec3 D;
    subtract_vectors(&D, c, q);
    double L = vector_length(&D);
    double ratio = L > 0.0 ? r / L : 1.0;
    if (ratio > 1.0) ratio = 1.0;  // q inside the sphere: no tangent; keep acos defined
    if (ratio < -1.0) ratio = -1.0;
    double alpha = M_PI - std::acos(ratio);
    double k = L > 0.0 ? r * std::cos(alpha) / L : 0.0, m = r * std::sin(alpha);
    return set_vector(out, k * D.x + m * e->x, k * D.y + m * e->y, k * D.z + m * e->z);
}

// ---- 2-D lines, rays and segments ----

// Normalised on the larger coordinate difference so neither a nor b blows up. Two equal points
// give the vertical line through them rather than 0 / 0.
double* line_through_points_2d(double* out, const Vec3* p, const Vec3* q) {
    double dx = p->x - q->x, dy = p->y - q->y;
    if (std::fabs(dx) > std::fabs(dy)) {
        out[1] = 1.0;
        out[0] = (q->y - p->y) / dx;
    } else {
        out[0] = 1.0;
        out[1] = dy != 0.0 ? (q->x - p->x) / dy : 0.0;
    }
    out[2] = -out[0] * p->x - out[1] * p->y;
    return out;
}

bool intersect_lines_2d(Vec3* out, const Vec3* p1, const Vec3* p2, const Vec3* q1, const Vec3* q2) {
    double l1[3], l2[3];
    line_through_points_2d(l1, p1, p2);
    line_through_points_2d(l2, q1, q2);
    double det = l1[0] * l2[1] - l2[0] * l1[1];
    if (std::fabs(det) < 1e-7) return false;
    set_vector(out, (l1[1] * l2[2] - l2[1] * l1[2]) / det, (l1[2] * l2[0] - l2[2] * l1[0]) / det, 0.0);
    return true;
}

// The line m x + y = out.y through the two points; false for a vertical line.
bool line_slope_intercept(Vec3* out, double x1, double y1, double x2, double y2) {
    if (std::fabs(x1 - x2) < 1e-7) return false;
    double m = (y2 - y1) / (x1 - x2);
    set_vector(out, m, y1 + x1 * m, 0.0);
    return true;
}

bool ray_hits_segment_2d(const Vec3* p, const Vec3* dir, const Vec3* a, const Vec3* b) {
    double ex = b->x - a->x, ey = b->y - a->y;
    double den = ey * dir->x - ex * dir->y;
    if (std::fabs(den) < 1e-5) return false;
    double wx = p->x - a->x, wy = p->y - a->y;
    double t = (wy * dir->x - wx * dir->y) / den;  // along the segment
    if (t < 0.0 || t > 1.0) return false;
    double s = (ex * wy - wx * ey) / den;  // along the ray
    return s >= 0.0;
}

static inline double cross2(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

bool point_in_segment_band(const Vec3* a, const Vec3* b, const Vec3* p, double h) {
    Vec3 raw, d;
    subtract_vectors(&raw, b, a);
    d = raw;
    normalize_vector(&d, &raw);
    double nx = -d.y, ny = d.x;  // z x d
    double amx = a->x - h * nx, amy = a->y - h * ny;
    double bmx = b->x - h * nx, bmy = b->y - h * ny;
    double apx = a->x + h * nx, apy = a->y + h * ny;
    return cross2(p->x - amx, p->y - amy, d.x, d.y) <= 0 && cross2(p->x - bmx, p->y - bmy, nx, ny) <= 0 &&
           cross2(p->x - apx, p->y - apy, d.x, d.y) > 0 && cross2(p->x - amx, p->y - amy, nx, ny) > 0;
}

static inline bool ranges_apart(double a0, double a1, double b0, double b1) {
    return std::fmax(a0, a1) < std::fmin(b0, b1) || std::fmax(b0, b1) < std::fmin(a0, a1);
}

bool segments_intersect_2d(const Vec3* a0, const Vec3* a1, const Vec3* b0, const Vec3* b1, Vec3* point, double* s_out,
                           double* t_out) {
    if (ranges_apart(a0->x, a1->x, b0->x, b1->x) || ranges_apart(a0->y, a1->y, b0->y, b1->y)) return false;
    Vec3 u, v;
    subtract_vectors(&u, a1, a0);
    subtract_vectors(&v, b1, b0);
    double La = vector_length(&u), Lb = vector_length(&v);
    if (La == 0.0 || Lb == 0.0) return false;
    Vec3 uh, vh;
    mult_vector(&uh, &u, 1.0 / La);
    mult_vector(&vh, &v, 1.0 / Lb);
    double den = uh.x * vh.y - vh.x * uh.y;
    if (den == 0.0) return false;
    double t = ((uh.x * a0->y - a0->x * uh.y) - (uh.x * b0->y - b0->x * uh.y)) / den;
    if (t_out) *t_out = t;
    if (t < 0.0 || t > Lb) return false;
    double s = uh.x != 0.0 ? (b0->x + t * vh.x - a0->x) / uh.x : (b0->y + t * vh.y - a0->y) / uh.y;
    if (s < 0.0 || s > La) return false;
    if (s_out) *s_out = s;
    if (point) set_vector(point, a0->x + s * uh.x, a0->y + s * uh.y, a0->z + s * uh.z);
    return true;
}

bool segments_cross_2d(const Vec3* A, const Vec3* B, const Vec3* C, const Vec3* D) {
    if (ranges_apart(A->x, B->x, C->x, D->x) || ranges_apart(A->y, B->y, C->y, D->y)) return false;
    double den = (B->y - A->y) * (D->x - C->x) - (B->x - A->x) * (D->y - C->y);
    double Sx = (C->x + D->x) - (A->x + B->x), Sy = (C->y + D->y) - (A->y + B->y);
    double ad = std::fabs(den);
    if (std::fabs((D->x - C->x) * Sy - Sx * (D->y - C->y)) > ad) return false;
    return !(std::fabs((B->x - A->x) * Sy - (B->y - A->y) * Sx) > ad);
}

// ---- Points and segments in space ----

double closest_point_on_segment(Vec3* out, const Vec3* p, const Vec3* a, const Vec3* b) {
    double L2 = distance_squared(a, b);
    if (L2 < 1e-7) {
        *out = *a;
        return vector_distance(p, a);
    }
    Vec3 ab, ap;
    subtract_vectors(&ab, b, a);
    subtract_vectors(&ap, p, a);
    double s = dot_product(&ab, &ap);  // not divided by L2 yet
    if (s > L2) {
        *out = *b;
        return vector_distance(p, b);
    }
    if (s < 0) {
        *out = *a;
        return vector_distance(p, a);
    }
    double f = s / L2;
    set_vector(out, a->x + f * ab.x, a->y + f * ab.y, a->z + f * ab.z);
    return vector_distance(out, p);
}

double distance_to_segment(const Vec3* p, const Vec3* a, const Vec3* b) {
    Vec3 out;
    return closest_point_on_segment(&out, p, a, b);
}

double sampled_segment_distance(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, Vec3* outp,
                                Vec3* outq, int n) {
    Vec3 u, v;
    subtract_vectors(&u, p1, p0);
    subtract_vectors(&v, q1, q0);
    double Lp = vector_length(&u), Lq = vector_length(&v);
    double d = vector_distance(q0, p0);
    *outp = *p0;
    *outq = *q0;
    if (!(Lp > 0.0) || !(Lq > 0.0) || n < 1) return d;
    Vec3 uh, vh;
    mult_vector(&uh, &u, 1.0 / Lp);
    mult_vector(&vh, &v, 1.0 / Lq);
    for (int i = 0; i < n; i++) {
        double s = i * Lp / n;
        Vec3 a = {p0->x + s * uh.x, p0->y + s * uh.y, p0->z + s * uh.z};
        for (int j = 0; j < n; j++) {
            double t = j * Lq / n;
            Vec3 b = {q0->x + t * vh.x, q0->y + t * vh.y, q0->z + t * vh.z};
            double e = vector_distance(&a, &b);
            if (e < d) {
                d = e;
                *outp = a;
                *outq = b;
            }
        }
    }
    return d;
}

// Closest parameters of the 2-D segments A + s a (s in [0, La]) and B + t b (t in [0, Lb]),
// a and b unit: the best of the endpoint pairs and the endpoints projected onto the other
// segment, a later candidate winning only when strictly closer.
static void clamped_parameters_2d(double Ax, double Ay, double ax, double ay, double La, double Bx, double By,
                                  double bx, double by, double Lb, double* s_out, double* t_out) {
    double s = 0, t = 0;
    double best = (Ax - Bx) * (Ax - Bx) + (Ay - By) * (Ay - By);
    auto consider = [&](double cs, double ct) {
        double dx = Ax + cs * ax - (Bx + ct * bx), dy = Ay + cs * ay - (By + ct * by);
        double d2 = dx * dx + dy * dy;
        if (d2 < best) {
            best = d2;
            s = cs;
            t = ct;
        }
    };
    double Ex = Bx + Lb * bx, Ey = By + Lb * by;  // far end of the second segment
    double Fx = Ax + La * ax, Fy = Ay + La * ay;  // far end of the first
    double sigma = (Bx - Ax) * ax + (By - Ay) * ay;
    if (sigma >= 0 && sigma <= La) consider(sigma, 0);
    sigma = (Ex - Ax) * ax + (Ey - Ay) * ay;
    if (sigma >= 0 && sigma <= La) consider(sigma, Lb);
    double tau = (Ax - Bx) * bx + (Ay - By) * by;
    if (tau >= 0 && tau <= Lb) consider(0, tau);
    tau = (Fx - Bx) * bx + (Fy - By) * by;
    if (tau >= 0 && tau <= Lb) consider(La, tau);
    consider(0, Lb);
    consider(La, Lb);
    consider(La, 0);
    *s_out = s;
    *t_out = t;
}

double closest_points_clamped(const Vec3* p0, const Vec3* q0, const Vec3* uh, double Lp, const Vec3* vh, double Lq,
                              double s, double t, Vec3* outp, Vec3* outq) {
    // Look along k, the line joining the unclamped points (or the common normal when they meet):
    // the separation along k is the same for all pairs, so the 2-D problem decides.
    Vec3 k = {q0->x + t * vh->x - (p0->x + s * uh->x), q0->y + t * vh->y - (p0->y + s * uh->y),
              q0->z + t * vh->z - (p0->z + s * uh->z)};
    double kl = vector_length(&k);
    if (kl < 1e-5) {
        cross_product(&k, uh, vh);
        kl = vector_length(&k);
        if (kl < 1e-5) {
            // Collinear segments (a straight run of a lattice knot, say): every direction
            // perpendicular to the common line gives the same exact 2-D answer, so take one
            // rather than fall back to the coarse sampled search.
            perpendicular_vector(&k, uh);
            kl = vector_length(&k);
        }
    }
    Vec3 kh, e2;
    mult_vector(&kh, &k, 1.0 / kl);
    cross_product(&e2, &kh, uh);  // e1 = uh
    clamped_parameters_2d(dot_product(p0, uh), dot_product(p0, &e2), 1.0, 0.0, Lp, dot_product(q0, uh),
                          dot_product(q0, &e2), dot_product(vh, uh), dot_product(vh, &e2), Lq, &s, &t);
    set_vector(outp, p0->x + s * uh->x, p0->y + s * uh->y, p0->z + s * uh->z);
    set_vector(outq, q0->x + t * vh->x, q0->y + t * vh->y, q0->z + t * vh->z);
    return vector_distance(outp, outq);
}

// Counters: six box tests (x low, x high, y low, y high, z low, z high) and full computations.
static int box_rejects[6];
static int full_computations;
static int counted_calls;

double segment_distance_counted(const Vec3* p0, const Vec3* p1, const Vec3* q0, const Vec3* q1, Vec3* outp,
                                Vec3* outq) {
    if (++counted_calls % 100 == 0)
        print_format("%d %d %d %d %d %d %d\n", box_rejects[0], box_rejects[1], box_rejects[2], box_rejects[3],
                     box_rejects[4], box_rejects[5], full_computations);
    double margin = params.close;
    for (int i = 0; i < 3; i++) {
        double a0 = (*p0)[i], a1 = (*p1)[i], b0 = (*q0)[i], b1 = (*q1)[i];
        if (std::fmax(a0, a1) + margin < std::fmin(b0, b1)) {
            box_rejects[2 * i]++;
            return 1e6;
        }
        if (std::fmax(b0, b1) + margin < std::fmin(a0, a1)) {
            box_rejects[2 * i + 1]++;
            return 1e6;
        }
    }
    full_computations++;
    return closest_points_on_segments(p0, p1, q0, q1, outp, outq);
}

static bool read_vector_line(FILE* f, char* line, int size, Vec3* v) {
    if (!std::fgets(line, size, f)) return false;
    return std::sscanf(line, "%lf%lf%lf", &v->x, &v->y, &v->z) == 3;
}

static bool skip_line(FILE* f, char* line, int size) { return std::fgets(line, size, f) != nullptr; }

void run_triad_ray_test() {
    FILE* triad = nullptr;
    FILE* rays = nullptr;
    if (!open_file_on_search_path("rtriad.k", "r", &triad)) return;
    if (!open_file_on_search_path("rays.dat", "r", &rays)) {
        std::fclose(triad);
        return;
    }
    char line[102];
    Vec3 e[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Lines 2, 5 and 8 hold the axes; line 9 is read and ignored.
    for (int k = 0; k < 3; k++) {
        for (int skip = 0; skip < (k == 0 ? 1 : 2); skip++) skip_line(triad, line, sizeof line);
        read_vector_line(triad, line, sizeof line, &e[k]);
    }
    skip_line(triad, line, sizeof line);
    print_format("rotated triad: (%f, %f, %f), (%f, %f, %f), (%f, %f, %f)\n", e[0].x, e[0].y, e[0].z, e[1].x,
                 e[1].y, e[1].z, e[2].x, e[2].y, e[2].z);
    Vec3 d = {1.08 * e[0].z, 1.08 * e[1].z, 1.08 * e[2].z};
    execute_command_line("delete all");
    char type = 0;
    Vec3 p = {0, 0, 0};
    if (std::fscanf(rays, "%c%lf%lf%lf", &type, &p.x, &p.y, &p.z) < 1) type = 0;
    Vec3 q = {dot_product(&e[0], &p), dot_product(&e[1], &p), dot_product(&e[2], &p)};
    execute_formatted_command("line %f %f %f %f %f %f\n", q.x - d.x, q.y - d.y, q.z - d.z, q.x + d.x, q.y + d.y,
                              q.z + d.z);
    if (type == 'i') {
        print_text("isolated clasp\n");
        execute_command_line("colour all red");
    } else if (type == 'n') {
        print_text("normal crossing\n");
        execute_command_line("colour all green");
    } else {
        report_message("error!!!");
        std::fclose(triad);
        std::fclose(rays);
        return;
    }
    execute_command_line("mcyl 0 .07");
    std::fclose(triad);
    std::fclose(rays);
}
