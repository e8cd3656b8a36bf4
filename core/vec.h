// Vectors and matrices shared by every module: plain structs and inline functions, no allocation,
// no state. Operations take the output first and return it (so calls nest); componentwise ones
// may write into one of their inputs, cross and matrix products may not.
#pragma once

#include <climits>
#include <cmath>
#include <cstdio>

struct Vec3 {
    double x, y, z;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct IVec3 {
    int x, y, z;
};

// Nine doubles by rows: element (row, column) at 3 * row + column.
struct Matrix3 {
    double m[9];
};

// Sixteen doubles in column-major order: element (row, column) at 4 * column + row;
// translation in elements 12 to 14, columns 0..2 of a frame matrix are its axes.
struct Matrix4 {
    double m[16];
};

// Absolute tolerance of the zero, equality and parallel tests; a unit vector's length lies in
// [1 - kUnitTolerance, 1 + kUnitTolerance].
constexpr double kVecTolerance = 1e-5;
constexpr double kUnitTolerance = 1e-5;

extern const Matrix3 kIdentityMatrix3;
extern const Matrix4 kIdentityMatrix4;
extern const Vec3 kXAxis, kYAxis, kZAxis;

// ---- Integer functions ----

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3). Values beyond the int range
// clamp to it and NaN gives 0, since converting such doubles to int is undefined.
inline int round_to_int(double x) {
    if (!(x == x)) return 0;
    double r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
    if (r >= 2147483647.0) return INT_MAX;
    if (r <= -2147483648.0) return INT_MIN;
    return static_cast<int>(r);
}

// The integer part (towards zero), clamped to the int range as round_to_int is; NaN gives 0.
inline int truncate_to_int(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// x - floor(x / y) y: the remainder with the sign of y (floor_mod(-1, 3) = 2).
inline double floor_mod(double x, double y) { return x - std::floor(x / y) * y; }

// k when n = 2^k (k = 0..30); 31 for 0, negatives and values with several bits set.
inline int single_bit_index(int n) {
    if (n <= 0 || (n & (n - 1)) != 0) return 31;
    int k = 0;
    while ((n >> k) != 1) k++;
    return k;
}

// Euclid with the truncating remainder, so the sign follows the remainders: gcd(4, -6) = -2,
// gcd(-4, 6) = 2, gcd(a, 0) = a. INT_MIN % -1 overflows in C, so a divisor of -1 gives remainder 0.
inline int gcd(int a, int b) {
    while (b != 0) {
        int r = (b == -1) ? 0 : a % b;
        a = b;
        b = r;
    }
    return a;
}

// ---- Vec3 construction and arithmetic ----

inline Vec3* set_vector(Vec3* out, double x, double y, double z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}
inline Vec3* zero_vector(Vec3* out) { return set_vector(out, 0.0, 0.0, 0.0); }
inline Vec3* copy_vector(Vec3* out, const Vec3* v) {
    *out = *v;
    return out;
}
inline Vec3* add_vector(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    return out;
}
inline Vec3* subtract_vectors(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    return out;
}
inline Vec3* mult_vector(Vec3* out, const Vec3* v, double s) {
    out->x = s * v->x;
    out->y = s * v->y;
    out->z = s * v->z;
    return out;
}
inline void add_to_vector(Vec3* v, double x, double y, double z) {
    v->x += x;
    v->y += y;
    v->z += z;
}
inline void negate_vector(Vec3* out, const Vec3* v) {
    out->x = -v->x;
    out->y = -v->y;
    out->z = -v->z;
}
inline void negate_vector_in_place(Vec3* v) { negate_vector(v, v); }
inline Vec3* multiply_componentwise(Vec3* a, const Vec3* b) {
    a->x *= b->x;
    a->y *= b->y;
    a->z *= b->z;
    return a;
}
inline void abs_vector(Vec3* out, const Vec3* v) {
    out->x = std::fabs(v->x);
    out->y = std::fabs(v->y);
    out->z = std::fabs(v->z);
}
inline Vec3* min_vector(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->x < b->x ? a->x : b->x;
    out->y = a->y < b->y ? a->y : b->y;
    out->z = a->z < b->z ? a->z : b->z;
    return out;
}
inline Vec3* max_vector(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->x > b->x ? a->x : b->x;
    out->y = a->y > b->y ? a->y : b->y;
    out->z = a->z > b->z ? a->z : b->z;
    return out;
}
inline void midpoint(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = (a->x + b->x) / 2;
    out->y = (a->y + b->y) / 2;
    out->z = (a->z + b->z) / 2;
}
// (1 - t) a + t b
inline Vec3* interpolate_vectors(Vec3* out, const Vec3* a, const Vec3* b, double t) {
    double s = 1.0 - t;
    out->x = s * a->x + t * b->x;
    out->y = s * a->y + t * b->y;
    out->z = s * a->z + t * b->z;
    return out;
}
inline double lerp(double a, double b, double t) { return a * (1.0 - t) + b * t; }

// ---- Products, lengths and tests ----

inline double dot_product(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
// out must differ from a and b.
inline Vec3* cross_product(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->y * b->z - a->z * b->y;
    out->y = a->z * b->x - a->x * b->z;
    out->z = a->x * b->y - a->y * b->x;
    return out;
}
inline double vector_length_squared(const Vec3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
inline double vector_length(const Vec3* v) { return std::sqrt(vector_length_squared(v)); }
inline double distance_squared(const Vec3* a, const Vec3* b) {
    double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}
inline double vector_distance(const Vec3* a, const Vec3* b) { return std::sqrt(distance_squared(a, b)); }
inline double point_distance(const Vec3* a, const Vec3* b) { return vector_distance(a, b); }

// out = v / |v|. The zero vector leaves out untouched (it keeps whatever it held).
inline Vec3* normalize_vector(Vec3* out, const Vec3* v) {
    double l2 = vector_length_squared(v);
    if (l2 == 0.0) return out;
    double k = 1.0 / std::sqrt(l2);
    out->x = v->x * k;
    out->y = v->y * k;
    out->z = v->z * k;
    return out;
}
inline Vec3* unit_vector(Vec3* out, const Vec3* v) { return normalize_vector(out, v); }

inline bool equal_vectors(const Vec3* a, const Vec3* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }
inline bool nearly_equal_vectors(const Vec3* a, const Vec3* b) {
    return std::fabs(a->x - b->x) <= kVecTolerance && std::fabs(a->y - b->y) <= kVecTolerance &&
           std::fabs(a->z - b->z) <= kVecTolerance;
}
inline bool is_zero_vector(const Vec3* v) {
    return std::fabs(v->x) <= kVecTolerance && std::fabs(v->y) <= kVecTolerance && std::fabs(v->z) <= kVecTolerance;
}
inline bool length_is_unit(double len) { return len >= 1.0 - kUnitTolerance && len <= 1.0 + kUnitTolerance; }
inline bool is_unit_vector(const Vec3* v) { return length_is_unit(vector_length(v)); }

// |a x b| < 1e-5, unnormalised: short vectors (and zero) count as parallel to anything.
inline bool are_parallel_xyz(double ax, double ay, double az, double bx, double by, double bz) {
    double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) < kVecTolerance;
}
inline bool are_parallel(const Vec3* a, const Vec3* b) { return are_parallel_xyz(a->x, a->y, a->z, b->x, b->y, b->z); }

bool is_orthonormal_frame(const Vec3* a, const Vec3* b, const Vec3* c);
void print_frame_check(const Vec3* u, const Vec3* v, const Vec3* w);

// Touching boxes, and boxes apart by less than 1e-5, overlap.
inline bool boxes_overlap(const Vec3* a_lo, const Vec3* a_hi, const Vec3* b_lo, const Vec3* b_hi) {
    if (a_hi->x + kVecTolerance < b_lo->x || b_hi->x + kVecTolerance < a_lo->x) return false;
    if (a_hi->y + kVecTolerance < b_lo->y || b_hi->y + kVecTolerance < a_lo->y) return false;
    if (a_hi->z + kVecTolerance < b_lo->z || b_hi->z + kVecTolerance < a_lo->z) return false;
    return true;
}

// out = v x A with A the x axis when v lies nearer the z axis (v.z^2 > v.x^2 + v.y^2), else the
// z axis: perpendicular to v, not normalised. out must differ from v.
inline void perpendicular_vector(Vec3* out, const Vec3* v) {
    if (v->z * v->z > v->x * v->x + v->y * v->y)
        set_vector(out, 0.0, v->z, -v->y);  // v x (1,0,0)
    else
        set_vector(out, v->y, -v->x, 0.0);  // v x (0,0,1)
}
// The same, but the z axis is used unless v lies within about 1.3 degrees of it.
inline void perpendicular_vector_z(Vec3* out, const Vec3* v) {
    if (v->z * v->z > 2000.0 * (v->x * v->x + v->y * v->y))
        set_vector(out, 0.0, v->z, -v->y);
    else
        set_vector(out, v->y, -v->x, 0.0);
}

// out = a + d u, u the unit vector from a to b; a = b gives out = a.
inline void point_toward(Vec3* out, const Vec3* a, const Vec3* b, double d) {
    double dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    double l2 = dx * dx + dy * dy + dz * dz;
    double k = l2 > 0.0 ? d / std::sqrt(l2) : 0.0;
    set_vector(out, a->x + k * dx, a->y + k * dy, a->z + k * dz);
}
// Rotates (x, y) by angle radians; z is neither read nor written.
inline void rotate_2d(Vec3* out, const Vec3* p, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    double x = p->x * c - p->y * s, y = p->x * s + p->y * c;
    out->x = x;
    out->y = y;
}

// ---- Float triples and small arrays ----

inline float* set_float_vector(float* out, double x, double y, double z) {
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
    return out;
}
inline void vector_to_float(float* out, const Vec3* v) { set_float_vector(out, v->x, v->y, v->z); }
inline void float_to_vector(Vec3* out, const float* f) { set_vector(out, f[0], f[1], f[2]); }
inline float* negate_float_vector(float* out, const float* f) {
    out[0] = -f[0];
    out[1] = -f[1];
    out[2] = -f[2];
    return out;
}
inline void negate_float_vector_in_place(float* f) { negate_float_vector(f, f); }
inline void copy_vector4(double* out, const double* v) {
    for (int i = 0; i < 4; i++) out[i] = v[i];
}
inline void set_int4(int* out, int a, int b, int c, int d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}
inline void copy_int4(int* out, const int* v) {
    for (int i = 0; i < 4; i++) out[i] = v[i];
}
inline void set_int_pair(int* out, int a, int b) {
    out[0] = a;
    out[1] = b;
}
inline Vec3* set_unit_axes(Vec3* x, Vec3* y, Vec3* z) {
    set_vector(x, 1.0, 0.0, 0.0);
    set_vector(y, 0.0, 1.0, 0.0);
    set_vector(z, 0.0, 0.0, 1.0);
    return x;
}

// ---- IVec3 (32-bit arithmetic, no overflow checks) ----

inline IVec3* set_int_vector(IVec3* out, int x, int y, int z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}
inline void copy_int_vector(IVec3* out, const IVec3* v) { *out = *v; }
inline IVec3* add_int_vectors(IVec3* out, const IVec3* a, const IVec3* b) {
    return set_int_vector(out, a->x + b->x, a->y + b->y, a->z + b->z);
}
inline IVec3* subtract_int_vectors(IVec3* out, const IVec3* a, const IVec3* b) {
    return set_int_vector(out, a->x - b->x, a->y - b->y, a->z - b->z);
}
inline void negate_int_vector(IVec3* out, const IVec3* v) { set_int_vector(out, -v->x, -v->y, -v->z); }
inline void scale_int_vector(IVec3* out, const IVec3* v, int k) { set_int_vector(out, k * v->x, k * v->y, k * v->z); }
inline void scale_int_vector_rounded(IVec3* out, const IVec3* v, double s) {
    set_int_vector(out, round_to_int(s * v->x), round_to_int(s * v->y), round_to_int(s * v->z));
}
inline void min_int_vector(IVec3* out, const IVec3* a, const IVec3* b) {
    set_int_vector(out, a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
}
inline void max_int_vector(IVec3* out, const IVec3* a, const IVec3* b) {
    set_int_vector(out, a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
}
inline bool equal_int_vectors(const IVec3* a, const IVec3* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }
inline bool is_zero_int_vector(const IVec3* v) { return v->x == 0 && v->y == 0 && v->z == 0; }
inline void round_vector(IVec3* out, const Vec3* v) {
    set_int_vector(out, round_to_int(v->x), round_to_int(v->y), round_to_int(v->z));
}
inline void int_vector_to_vector(Vec3* out, const IVec3* v) { set_vector(out, v->x, v->y, v->z); }
// Sums taken in integers first, then halved and rounded (halves away from zero).
inline void int_midpoint(IVec3* out, const IVec3* a, const IVec3* b) {
    set_int_vector(out, round_to_int((a->x + b->x) / 2.0), round_to_int((a->y + b->y) / 2.0),
                   round_to_int((a->z + b->z) / 2.0));
}
inline void int_midpoint_as_vector(Vec3* out, const IVec3* a, const IVec3* b) {
    set_vector(out, (a->x + b->x) * 0.5, (a->y + b->y) * 0.5, (a->z + b->z) * 0.5);
}
inline void subtract_int_from_vector(Vec3* out, const Vec3* v, const IVec3* w) {
    set_vector(out, v->x - w->x, v->y - w->y, v->z - w->z);
}

// ---- Affine and basis operations ----

// out = R p + t, R the upper-left 3x3 block of the column-major m, t = (m12, m13, m14).
inline void transform_point(Vec3* out, const Matrix4* m, const Vec3* p) {
    const double* a = m->m;
    double x = a[0] * p->x + a[4] * p->y + a[8] * p->z + a[12];
    double y = a[1] * p->x + a[5] * p->y + a[9] * p->z + a[13];
    double z = a[2] * p->x + a[6] * p->y + a[10] * p->z + a[14];
    set_vector(out, x, y, z);
}
// out = c.x e1 + c.y e2 + c.z e3
inline void from_basis_coordinates(Vec3* out, const Vec3* c, const Vec3* e1, const Vec3* e2, const Vec3* e3) {
    double cx = c->x, cy = c->y, cz = c->z;
    set_vector(out, cx * e1->x + cy * e2->x + cz * e3->x, cx * e1->y + cy * e2->y + cz * e3->y,
               cx * e1->z + cy * e2->z + cz * e3->z);
}
// out = (u.e1, u.e2, u.e3)
inline void to_basis_coordinates(Vec3* out, const Vec3* u, const Vec3* e1, const Vec3* e2, const Vec3* e3) {
    set_vector(out, dot_product(u, e1), dot_product(u, e2), dot_product(u, e3));
}

// ---- Matrix3 (rows) ----

inline void copy_matrix(Matrix3* out, const Matrix3* m) { *out = *m; }
inline Matrix3* copy_matrix3(Matrix3* out, const Matrix3* m) {
    *out = *m;
    return out;
}
inline Matrix3* zero_matrix(Matrix3* m) {
    for (double& e : m->m) e = 0.0;
    return m;
}
inline void set_identity_matrix(Matrix3* m) { *m = kIdentityMatrix3; }
// Rows (1,0,0), (0,c,-s), (0,s,c): applied as m v, +angle about x.
void rotation_matrix_x(Matrix3* m, double angle);
// Rows (c,0,-s), (0,1,0), (s,0,c): applied as m v, -angle about y.
void rotation_matrix_y(Matrix3* m, double angle);
// Rows (c,s,0), (-s,c,0), (0,0,1): applied as m v, -angle about z.
void rotation_matrix_z(Matrix3* m, double angle);
// out = a b; out must differ from a and b.
inline void multiply_matrices(Matrix3* out, const Matrix3* a, const Matrix3* b) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out->m[3 * i + j] = a->m[3 * i] * b->m[j] + a->m[3 * i + 1] * b->m[3 + j] + a->m[3 * i + 2] * b->m[6 + j];
}
inline double matrix_determinant(const Matrix3* a) {
    const double* m = a->m;
    return m[0] * (m[4] * m[8] - m[5] * m[7]) + m[1] * (m[5] * m[6] - m[3] * m[8]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}
// Replaces m by its inverse; a determinant of exactly 0 prints a note and leaves m unchanged.
void invert_matrix(Matrix3* m);
void print_matrix(const Matrix3* m);

// ---- Matrix4 (column-major) ----

inline Matrix4* copy_matrix4(Matrix4* out, const Matrix4* m) {
    *out = *m;
    return out;
}
// out must differ from m.
inline void transpose_matrix4(Matrix4* out, const Matrix4* m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) out->m[4 * c + r] = m->m[4 * r + c];
}
// Transposes the rotation block only (1<->4, 2<->8, 6<->9).
inline void transpose_rotation_in_place(Matrix4* m) {
    double t;
    t = m->m[1], m->m[1] = m->m[4], m->m[4] = t;
    t = m->m[2], m->m[2] = m->m[8], m->m[8] = t;
    t = m->m[6], m->m[6] = m->m[9], m->m[9] = t;
}
// Column 0 = a, column 1 = b, column 2 = a x b, no translation.
void frame_matrix(Matrix4* out, const Vec3* a, const Vec3* b);
// a = a b (the product the graphics library's matrix stack would form).
void multiply_matrix4_gl(Matrix4* a, const Matrix4* b);
// b = a b: a pre-multiplied onto b (a rotation about the screen's axes when b is the view).
void premultiply_matrix4(const Matrix4* a, Matrix4* b);
// The right-handed rotation by degrees about the axis (normalised here; a zero axis gives the
// identity), column-major, as the graphics library's rotate call builds it.
void axis_rotation_matrix4(Matrix4* out, const Vec3* axis, double degrees);
void interpolate_frames(Matrix4* out, const Matrix4* f1, const Matrix4* f2, double t);
// Turns m1 the fraction t of the way to m2; returns the full rotation angle (radians) or 0
// when it falls back to interpolate_frames.
double interpolate_rotation(Matrix4* out, const Matrix4* m1, const Matrix4* m2, double t);
// Euler angles in degrees of the rotation block, written as Rz(az) Ry(ay) Rx(ax).
void matrix_to_euler_angles(double* ax, double* ay, double* az, const Matrix4* m);
void print_matrix4(const Matrix4* m);

// ---- Printing ----

void print_vector(const Vec3* v);
void print_vector_parenthesized(const Vec3* v);
void print_vector_and_length(const Vec3* v);
void print_labelled_vector(const char* label, const Vec3* v);
void print_labelled_vector4(const char* label, double a, double b, double c, double d);
