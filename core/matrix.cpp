// The heavier matrix routines (inversion, frame interpolation, Euler angles) and the printing of
// vectors and matrices; the hot inline operations live in vec.h.
#include "core/vec.h"

#include <cstdio>

#include "core/output.h"

// Builds, combines and prints 3x3 and 4x4 matrices, and blends between two orientation frames.
// Matrix3 is filled and printed row by row, while Matrix4 is column-major: row r of column c is
// m[4 * c + r]. interpolate_rotation turns through the true angle between two frames and falls
// back to interpolate_frames when t or that angle is tiny. Angles are radians, except for the
// degrees taken by axis_rotation_matrix4 and returned by matrix_to_euler_angles.
const Matrix3 kIdentityMatrix3 = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
const Matrix4 kIdentityMatrix4 = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
const Vec3 kXAxis = {1, 0, 0};
const Vec3 kYAxis = {0, 1, 0};
const Vec3 kZAxis = {0, 0, 1};

static constexpr double kDegreesPerRadian = 57.29577951308232;

// For unit vectors the length of a cross product is the sine of the angle between them, so six
// unit lengths mean unit vectors at right angles. Handedness is not tested: a left-handed frame
// passes too.
bool is_orthonormal_frame(const Vec3* a, const Vec3* b, const Vec3* c) {
    Vec3 ab, bc, ca;
    cross_product(&ab, a, b);
    cross_product(&bc, b, c);
    cross_product(&ca, c, a);
    return length_is_unit(vector_length(a)) && length_is_unit(vector_length(b)) && length_is_unit(vector_length(c)) &&
           length_is_unit(vector_length(&ab)) && length_is_unit(vector_length(&bc)) &&
           length_is_unit(vector_length(&ca));
}

void print_frame_check(const Vec3* u, const Vec3* v, const Vec3* w) {
    print_format("u = (%f, %f, %f) of length %f\n", u->x, u->y, u->z, vector_length(u));
    print_format("v = (%f, %f, %f) of length %f\n", v->x, v->y, v->z, vector_length(v));
    print_format("w = (%f, %f, %f) of length %f\n", w->x, w->y, w->z, vector_length(w));
    Vec3 uv, vw, wu;
    cross_product(&uv, u, v);
    cross_product(&vw, v, w);
    cross_product(&wu, w, u);
    print_format("mag (u X v) = %f, mag (v X w) = %f, mag (w X u) = %f\n", vector_length(&uv), vector_length(&vw),
                 vector_length(&wu));
}

// ---- Matrix3 ----

static void set_rows(Matrix3* m, double a, double b, double c, double d, double e, double f, double g, double h,
                     double i) {
    double v[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; k++) m->m[k] = v[k];
}

void rotation_matrix_x(Matrix3* m, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    set_rows(m, 1, 0, 0, 0, c, -s, 0, s, c);
}

void rotation_matrix_y(Matrix3* m, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    set_rows(m, c, 0, -s, 0, 1, 0, s, 0, c);
}

void rotation_matrix_z(Matrix3* m, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    set_rows(m, c, s, 0, -s, c, 0, 0, 0, 1);
}

// Inverse = adjugate (transposed cofactors) / determinant. No tolerance: only an exactly zero
// determinant is refused, and the note goes to the console, not to the message reporter.
void invert_matrix(Matrix3* a) {
    double d = matrix_determinant(a);
    if (d == 0.0) {
        print_text("\n *** Determinant is zero! ***\n\n");
        return;
    }
    const double* m = a->m;
    // The result is collected apart from the input, because each entry still needs several of the
    // old ones.
    double inv[9] = {
        (m[4] * m[8] - m[5] * m[7]) / d, (m[2] * m[7] - m[1] * m[8]) / d, (m[1] * m[5] - m[2] * m[4]) / d,
        (m[5] * m[6] - m[3] * m[8]) / d, (m[0] * m[8] - m[2] * m[6]) / d, (m[2] * m[3] - m[0] * m[5]) / d,
        (m[3] * m[7] - m[4] * m[6]) / d, (m[1] * m[6] - m[0] * m[7]) / d, (m[0] * m[4] - m[1] * m[3]) / d,
    };
    for (int k = 0; k < 9; k++) a->m[k] = inv[k];
}

void print_matrix(const Matrix3* m) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) printf("%f ", m->m[3 * r + c]);
        printf("\n");
    }
    printf("\n");
}

// ---- Matrix4 ----

static void set_column(Matrix4* m, int c, const Vec3* v) {
    // Writes three of the column's four entries; the callers follow with clear_affine_part to fill
    // the rest.
    m->m[4 * c] = v->x;
    m->m[4 * c + 1] = v->y;
    m->m[4 * c + 2] = v->z;
}

static void clear_affine_part(Matrix4* m) {
    // Entries 3, 7 and 11 are the bottom row and 12 to 14 the translation, so what remains is a
    // pure 3x3 transform.
    m->m[3] = m->m[7] = m->m[11] = 0.0;
    m->m[12] = m->m[13] = m->m[14] = 0.0;
    m->m[15] = 1.0;
}

// The vectors a and b are stored as given, without normalising, so the result is a rotation only
// when they are perpendicular unit vectors. The third column a x b makes the frame right-handed.
void frame_matrix(Matrix4* out, const Vec3* a, const Vec3* b) {
    Vec3 c;
    cross_product(&c, a, b);
    set_column(out, 0, a);
    set_column(out, 1, b);
    set_column(out, 2, &c);
    clear_affine_part(out);
}

// Column-major product r = a b; r must differ from a and b.
static void multiply_matrix4(Matrix4* r, const Matrix4* a, const Matrix4* b) {
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++) {
            double s = 0.0;
            for (int k = 0; k < 4; k++) s += a->m[4 * k + row] * b->m[4 * c + k];
            r->m[4 * c + row] = s;
        }
}

// Replaces a by a b, so b acts first on a column vector. The temporary is needed because the
// product reads a while it writes.
void multiply_matrix4_gl(Matrix4* a, const Matrix4* b) {
    Matrix4 r;
    multiply_matrix4(&r, a, b);
    *a = r;
}

// Replaces b by a b: the same product as above, but stored in the right-hand factor.
void premultiply_matrix4(const Matrix4* a, Matrix4* b) {
    Matrix4 r;
    multiply_matrix4(&r, a, b);
    *b = r;
}

// Blends the first two columns linearly, then rebuilds a perpendicular frame that keeps the
// direction of the blended x. Halfway from the identity to a quarter turn about z, x is (0.5, 0.5,
// 0) and y is (-0.5, 0.5, 0); z becomes (0, 0, 1) and the columns come out as (0.707, 0.707, 0)
// and (-0.707, 0.707, 0).
void interpolate_frames(Matrix4* out, const Matrix4* f1, const Matrix4* f2, double t) {
    const double* p = f1->m;
    const double* q = f2->m;
    double s = 1.0 - t;
    Vec3 x = {s * p[0] + t * q[0], s * p[1] + t * q[1], s * p[2] + t * q[2]};
    Vec3 y = {s * p[4] + t * q[4], s * p[5] + t * q[5], s * p[6] + t * q[6]};
    Vec3 z, yy, xx, tmp;
    cross_product(&tmp, &x, &y);
    z = tmp;
    normalize_vector(&z, &tmp);  // a zero cross product stays unnormalised
    cross_product(&tmp, &z, &x);
    yy = tmp;
    normalize_vector(&yy, &tmp);
    // The cross product of two perpendicular unit vectors already has length 1, so no third
    // normalising is needed.
    cross_product(&xx, &yy, &z);
    set_column(out, 0, &xx);
    set_column(out, 1, &yy);
    set_column(out, 2, &z);
    clear_affine_part(out);
}

// The rotation by angle (radians) about a unit axis, column-major, as the graphics library's
// rotate call builds it.
static void axis_rotation_matrix(Matrix4* r, const Vec3* axis, double angle) {
    double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    double x = axis->x, y = axis->y, z = axis->z;
    double v[16] = {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
                    x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
                    x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
                    0,                 0,                 0,                 1};
    for (int i = 0; i < 16; i++) r->m[i] = v[i];
}

void axis_rotation_matrix4(Matrix4* out, const Vec3* axis, double degrees) {
    double len = vector_length(axis);
    // A zero axis has no direction and would divide by zero below, so it yields the identity.
    if (len == 0.0) {
        *out = kIdentityMatrix4;
        return;
    }
    Vec3 unit = {axis->x / len, axis->y / len, axis->z / len};
    axis_rotation_matrix(out, &unit, degrees / kDegreesPerRadian);
}

// Direct computation of what the matrix stack would do: p = m2 m1^T takes m1 to m2; its angle
// and axis come from the trace and the antisymmetric part, and the result is R(t theta) m1.
double interpolate_rotation(Matrix4* out, const Matrix4* m1, const Matrix4* m2, double t) {
    // Both fallbacks return 0; otherwise the result is the whole angle from m1 to m2, not the part
    // t of it.
    if (t < 1e-5) {
        interpolate_frames(out, m1, m2, t);
        return 0.0;
    }
    Matrix4 n = *m1;
    transpose_rotation_in_place(&n);
    Matrix4 p;
    multiply_matrix4(&p, m2, &n);
    // The trace of a rotation is 1 + 2 cos(theta). The limit 0.99995 corresponds to about 0.01
    // radians, below which the axis would be poorly determined.
    double w = (p.m[0] + p.m[5] + p.m[10] - 1.0) / 2.0;
    if (w > 0.99995) {
        interpolate_frames(out, m1, m2, t);
        return 0.0;
    }
    if (w < -1.0) w = -1.0;  // rounding must not push acos out of its domain
    double theta = std::acos(w);
    Vec3 axis;
    double s2 = 2.0 * std::sin(theta);
    // Small angles have already returned, so a small sine here means an angle near half a turn.
    // For a quarter turn about z, m[1] is 1, m[4] is -1 and s2 is 2, which gives the axis (0, 0,
    // 1).
    if (s2 > 1e-6) {
        set_vector(&axis, (p.m[6] - p.m[9]) / s2, (p.m[8] - p.m[2]) / s2, (p.m[1] - p.m[4]) / s2);
    } else {
        // Half a turn: the antisymmetric part vanishes, but R + I = 2 a a^T, so the axis is the
        // largest column of the symmetric part.
        double d0 = p.m[0] + 1.0, d1 = p.m[5] + 1.0, d2 = p.m[10] + 1.0;
        int c = (d0 >= d1 && d0 >= d2) ? 0 : (d1 >= d2 ? 1 : 2);
        set_vector(&axis, p.m[4 * c], p.m[4 * c + 1], p.m[4 * c + 2]);
        axis[c] += 1.0;
    }
    Vec3 unit = axis;
    normalize_vector(&unit, &axis);
    Matrix4 r;
    axis_rotation_matrix(&r, &unit, t * theta);
    // m1 is still read here, so out must not be the same matrix.
    multiply_matrix4(out, &r, m1);
    return theta;
}

// Splits the rotation into Rz Ry Rx, where r31 is -sin(y). A quarter turn about z has r21 = 1 and
// r11 = 0, so az is 90 and the other two are 0.
void matrix_to_euler_angles(double* ax, double* ay, double* az, const Matrix4* m) {
    double r31 = m->m[2], r32 = m->m[6], r33 = m->m[10], r21 = m->m[1], r11 = m->m[0], r12 = m->m[4],
           r13 = m->m[8];
    double x, y, z;
    // With y at a quarter turn, x and z turn about the same line and only their combination is
    // fixed, so z is set to 0 and x takes the whole turn.
    if (std::fabs(r31) == 1.0) {
        z = 0.0;
        if (r31 == -1.0) {
            y = M_PI / 2;
            x = z + std::atan2(r12, r13);
        } else {
            y = -M_PI / 2;
            x = std::atan2(-r12, -r13) - z;
        }
    } else {
        y = -std::asin(r31);
        double c = std::cos(std::asin(r31));
        x = std::atan2(r32 / c, r33 / c);
        z = std::atan2(r21 / std::cos(y), r11 / std::cos(y));
    }
    *ax = x * kDegreesPerRadian;
    *ay = y * kDegreesPerRadian;
    *az = z * kDegreesPerRadian;
}

void print_matrix4(const Matrix4* m) {
    for (int r = 0; r < 4; r++) {
        // The index r + 4 * c walks across a row of the column-major storage, so the output reads
        // as the matrix is usually written.
        for (int c = 0; c < 4; c++) print_format("%.4f ", m->m[r + 4 * c]);
        print_text("\n");
    }
    print_text("\n");
}

// ---- Vector printing ----

void print_vector(const Vec3* v) { print_format("%f %f %f\n", v->x, v->y, v->z); }

void print_vector_parenthesized(const Vec3* v) { print_format("(%f, %f, %f)", v->x, v->y, v->z); }

void print_vector_and_length(const Vec3* v) {
    print_vector_parenthesized(v);
    print_format(", len = %f", vector_length(v));
}

// Writes no newline, unlike print_labelled_vector4, so the caller can continue the line.
void print_labelled_vector(const char* label, const Vec3* v) {
    print_format("%s%.5f, %.5f, %.5f", label, v->x, v->y, v->z);
}

void print_labelled_vector4(const char* label, double a, double b, double c, double d) {
    print_format("%s: %f %f %f %f\n", label, a, b, c, d);
}
