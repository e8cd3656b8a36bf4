// Vector, matrix and integer utilities: tolerances, degenerate inputs, in-place use.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "core/output.h"
#include "core/vec.h"

namespace {

// Calls the vector, integer and matrix helpers directly on small inputs whose results can be
// worked out by hand. Most helpers write through their first pointer, and several also return it,
// so calls can nest and an output may also be an input. For the printing helpers, capture switches
// output into a global string around one call and returns the text; it takes a plain function and
// an untyped pointer, so lambdas without captures cast the argument back.
std::string capture(void (*fn)(const void*), const void* arg) {
    capture_output = 1;
    // Emptied before the call, so text from an earlier capture cannot mix in.
    captured_output.clear();
    fn(arg);
    capture_output = 0;
    return captured_output;
}

// Compares by component with an absolute tolerance; pass 0 to demand exact values. A failure is
// reported at the lines in here, so find the calling check from the test's name and the printed
// values.
void expect_vec(const Vec3& v, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

}  // namespace

TEST(Vec, ArithmeticNestsAndWorksInPlace) {
    Vec3 a = {1, 2, 3}, b = {4, 5, 6}, tmp, out;
    // out = a + 2 b, nested as callers write it.
    expect_vec(*add_vector(&out, &a, mult_vector(&tmp, &b, 2.0)), 9, 12, 15);
    add_vector(&a, &a, &b);  // in place
    expect_vec(a, 5, 7, 9);
    subtract_vectors(&a, &a, &b);
    expect_vec(a, 1, 2, 3);
    // The weight belongs to the second vector: 1 + 0.25 * (4 - 1) = 1.75.
    interpolate_vectors(&out, &a, &b, 0.25);
    expect_vec(out, 1.75, 2.75, 3.75);
    Vec3 c = {2, -3, 4};
    multiply_componentwise(&c, &a);
    expect_vec(c, 2, -6, 12);
    abs_vector(&c, &c);
    expect_vec(c, 2, 6, 12);
    Vec3 lo, hi, p = {1, 9, -2}, q = {3, 4, 0};
    // Taken component by component, so the result can mix both inputs: lo gets x and z from p and
    // y from q.
    min_vector(&lo, &p, &q);
    max_vector(&hi, &p, &q);
    expect_vec(lo, 1, 4, -2);
    expect_vec(hi, 3, 9, 0);
    EXPECT_DOUBLE_EQ(lerp(2, 4, 0.25), 2.5);
}

TEST(Vec, CrossDotAndRotation) {
    Vec3 out;
    cross_product(&out, &kXAxis, &kYAxis);
    expect_vec(out, 0, 0, 1);
    cross_product(&out, &kYAxis, &kXAxis);
    expect_vec(out, 0, 0, -1);
    Vec3 a = {1, 2, 3}, b = {-2, 0.5, 4};
    EXPECT_DOUBLE_EQ(dot_product(&a, &b), -2 + 1 + 12);
    cross_product(&out, &a, &b);
    EXPECT_NEAR(dot_product(&out, &a), 0, 1e-12);
    EXPECT_NEAR(dot_product(&out, &b), 0, 1e-12);
    Vec3 p = {1, 0, 7};
    // Output and input are the same vector, so the old x must be kept until y is computed. Using
    // the new x, which is 0, would give y = 0 instead of 1.
    rotate_2d(&p, &p, M_PI / 2);
    expect_vec(p, 0, 1, 7);  // z untouched
}

TEST(Vec, NormalizeZeroLeavesOutputAlone) {
    Vec3 zero = {0, 0, 0}, out = {7, 8, 9};
    normalize_vector(&out, &zero);
    // Tolerance 0, because a zero input must leave the output exactly as it was.
    expect_vec(out, 7, 8, 9, 0);
    Vec3 v = {3, 0, 4};
    unit_vector(&v, &v);
    expect_vec(v, 0.6, 0, 0.8);
    Vec3 tiny = {1e-300, 0, 0};
    normalize_vector(&out, &tiny);  // x^2 underflows to 0: treated as zero, no NaN
    EXPECT_FALSE(std::isnan(out.x));
}

struct ToleranceCase {
    const char* name;
    Vec3 v;
    bool zero;
    bool unit;
};

TEST(Vec, ZeroAndUnitTolerances) {
    // The zero test works by component and includes its limit: {1e-5, -1e-5, 0} passes although
    // its length is about 1.4e-5. The unit test looks at the length and accepts 0.99999 to
    // 1.00001, both ends included.
    const ToleranceCase cases[] = {
        {"zero", {0, 0, 0}, true, false},
        {"at tolerance", {1e-5, -1e-5, 0}, true, false},
        {"just above", {1.00001e-5, 0, 0}, false, false},
        {"unit low end", {0.99999, 0, 0}, false, true},
        {"unit high end", {1.00001, 0, 0}, false, true},
        {"too short", {0.99998, 0, 0}, false, false},
        {"too long", {0, 1.00002, 0}, false, false},
        {"diagonal unit", {M_SQRT1_2, M_SQRT1_2, 0}, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_zero_vector(&c.v), c.zero) << c.name;
        EXPECT_EQ(is_unit_vector(&c.v), c.unit) << c.name;
    }
}

TEST(Vec, EqualityAndParallelTests) {
    // A difference of exactly 1e-5 is still equal (the values near 0 keep 1e-5 exact).
    Vec3 a = {0, 0, 3}, b = {1e-5, -1e-5, 3}, c = {2e-5, 0, 3};
    EXPECT_TRUE(nearly_equal_vectors(&a, &b));
    EXPECT_FALSE(nearly_equal_vectors(&a, &c));
    // equal_vectors has no tolerance, so the pair accepted as nearly equal above is unequal here.
    EXPECT_FALSE(equal_vectors(&a, &b));
    EXPECT_TRUE(equal_vectors(&a, &a));

    // The cross product's length is compared with a fixed 1e-5 and not divided by the lengths of
    // the inputs, so the answer depends on scale: a right angle counts as parallel at length 1e-3
    // but not at length 1.
    struct {
        Vec3 a, b;
        bool parallel;
    } rows[] = {
        {{1e-3, 0, 0}, {0, 1e-3, 0}, true},  // cross length 1e-6: short vectors are parallel
        {{0, 0, 0}, {5, 1, 2}, true},        // zero parallel to anything
        {{1, 2, 3}, {-2, -4, -6}, true},
        {{1, 0, 0}, {0, 1, 0}, false},
        {{1, 0, 0}, {1, 1e-5, 0}, false},  // cross exactly 1e-5: strict test
    };
    for (const auto& r : rows) {
        EXPECT_EQ(are_parallel(&r.a, &r.b), r.parallel);
        EXPECT_EQ(are_parallel_xyz(r.a.x, r.a.y, r.a.z, r.b.x, r.b.y, r.b.z), r.parallel);
    }
}

TEST(Vec, BoxesOverlap) {
    Vec3 alo = {0, 0, 0}, ahi = {1, 1, 1};
    // Boxes are apart as soon as one axis separates them by more than the tolerance. In the fourth
    // row x and y coincide, but z ends at -1.5, below 0.
    struct {
        Vec3 lo, hi;
        bool overlap;
    } rows[] = {
        {{1, 0, 0}, {2, 1, 1}, true},           // touching
        {{1 + 0.5e-5, 0, 0}, {2, 1, 1}, true},  // apart by less than the tolerance
        {{1.001, 0, 0}, {2, 1, 1}, false},
        {{0, 0, -3}, {1, 1, -1.5}, false},
        {{0.2, 0.2, 0.2}, {0.3, 0.3, 0.3}, true},  // nested
    };
    for (const auto& r : rows) {
        EXPECT_EQ(boxes_overlap(&alo, &ahi, &r.lo, &r.hi), r.overlap);
        // The same pair in the other order, since the answer must not depend on which box comes
        // first.
        EXPECT_EQ(boxes_overlap(&r.lo, &r.hi, &alo, &ahi), r.overlap);
    }
}

TEST(Vec, PerpendicularVectorAxisRule) {
    // The result is v cross an axis: x when z^2 > x^2 + y^2, otherwise z. Crossing with an axis
    // close to v would give a vector near zero. For (1, 0, 0) the z axis gives (0, -1, 0).
    struct {
        Vec3 v;
        Vec3 expect;
    } rows[] = {
        {{0, 0, 1}, {0, 1, 0}},   // x axis used
        {{1, 0, 0}, {0, -1, 0}},  // z axis used
        {{1, 0, 1}, {0, -1, 0}},  // z^2 == x^2 + y^2: strict test uses the z axis
    };
    for (const auto& r : rows) {
        Vec3 out;
        perpendicular_vector(&out, &r.v);
        expect_vec(out, r.expect.x, r.expect.y, r.expect.z);
    }
    Vec3 near_z = {0.03, 0, 1}, out;  // about 1.7 degrees off z: z axis used
    // This variant keeps to the z axis until v is much closer to it. The result is not normalized:
    // (0.03, 0, 1) cross z is (0, -0.03, 0), so a caller that needs length 1 must scale it.
    perpendicular_vector_z(&out, &near_z);
    expect_vec(out, 0, -0.03, 0);
    Vec3 on_z = {0.01, 0, 1};  // about 0.6 degrees: x axis used
    perpendicular_vector_z(&out, &on_z);
    expect_vec(out, 0, 1, 0);
}

TEST(Vec, PointToward) {
    Vec3 a = {1, 1, 1}, b = {1, 1, 5}, out;
    // The last argument is a distance, not a fraction: b lies 4 away, and the point lands 2 from
    // a, at z = 3.
    point_toward(&out, &a, &b, 2);
    expect_vec(out, 1, 1, 3);
    point_toward(&out, &a, &a, 2);  // coincident points: out = a, no NaN
    expect_vec(out, 1, 1, 1);
}

TEST(Vec, IntVectors) {
    IVec3 a = {1, 1, 1}, b = {2, 2, 2}, out;
    // Halves round away from zero, so 1.5 becomes 2 and, below, -1.5 becomes -2. Integer division
    // would give 1 and -1.
    int_midpoint(&out, &a, &b);
    EXPECT_TRUE((out.x == 2 && out.y == 2 && out.z == 2));
    IVec3 na = {-1, -1, -1}, nb = {-2, -2, -2};
    int_midpoint(&out, &na, &nb);
    EXPECT_TRUE((out.x == -2 && out.y == -2 && out.z == -2));
    Vec3 mid;
    int_midpoint_as_vector(&mid, &na, &nb);
    expect_vec(mid, -1.5, -1.5, -1.5);
    IVec3 v = {3, -4, 5};
    // The scaled values are 1.5, -2 and 2.5, which round to 2, -2 and 3.
    scale_int_vector_rounded(&out, &v, 0.5);
    EXPECT_TRUE((out.x == 2 && out.y == -2 && out.z == 3));
    Vec3 r = {2.5, -2.5, 0.49};
    round_vector(&out, &r);
    EXPECT_TRUE((out.x == 3 && out.y == -3 && out.z == 0));
    EXPECT_TRUE(is_zero_int_vector(subtract_int_vectors(&out, &v, &v)));
    EXPECT_TRUE(equal_int_vectors(add_int_vectors(&out, &a, &a), &b));
}

TEST(IntFunctions, RoundToInt) {
    // Values beyond the int range stop at INT_MAX or INT_MIN and NaN gives 0. A plain cast is
    // undefined for these inputs, so they must be caught before converting.
    struct {
        double x;
        int expect;
    } rows[] = {
        {2.5, 3}, {-2.5, -3}, {0.5, 1}, {-0.5, -1}, {0.49999, 0}, {-1.4, -1}, {0.0, 0},
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {NAN, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(round_to_int(r.x), r.expect) << r.x;
}

TEST(IntFunctions, GcdSignsAndEdges) {
    // The result carries a sign: (4, -6) gives -2 but (-4, 6) gives 2. A caller that needs the
    // size must take the absolute value, and must expect 0 when both inputs are 0.
    struct {
        int a, b, expect;
    } rows[] = {
        {12, 0, 12}, {0, 5, 5}, {4, -6, -2}, {-4, 6, 2}, {12, 18, 6}, {-12, -18, -6}, {0, 0, 0},
        {INT_MIN, -1, -1},  // the remainder INT_MIN % -1 must not trap
        {-1, INT_MIN, -1},
    };
    for (const auto& r : rows) EXPECT_EQ(gcd(r.a, r.b), r.expect) << r.a << "," << r.b;
}

TEST(IntFunctions, SingleBitIndexAndFloorMod) {
    EXPECT_EQ(single_bit_index(1), 0);
    EXPECT_EQ(single_bit_index(2), 1);
    EXPECT_EQ(single_bit_index(1 << 30), 30);
    // 31 is the answer for anything without exactly one bit set, such as 0, 3 or -1. INT_MIN has
    // just bit 31 set and gives 31 too, so the result alone cannot tell these apart.
    for (int n : {0, 3, -1, INT_MIN, 6, INT_MAX}) EXPECT_EQ(single_bit_index(n), 31) << n;
    // The result takes the sign of the divisor, unlike fmod: -1 mod 3 is -1 + 3 = 2, and 1 mod -3
    // is 1 - 3 = -2.
    EXPECT_DOUBLE_EQ(floor_mod(-1, 3), 2);
    EXPECT_DOUBLE_EQ(floor_mod(7, 3), 1);
    EXPECT_DOUBLE_EQ(floor_mod(1, -3), -2);
}

TEST(Matrix3Ops, InvertAndDeterminant) {
    Matrix3 d = {{2, 0, 0, 0, 4, 0, 0, 0, 8}};
    invert_matrix(&d);
    EXPECT_DOUBLE_EQ(d.m[0], 0.5);
    EXPECT_DOUBLE_EQ(d.m[4], 0.25);
    EXPECT_DOUBLE_EQ(d.m[8], 0.125);

    // The determinant is -24 + 40 - 15 = 1, so the inverse has whole entries and the product can
    // be held to 1e-12.
    Matrix3 a = {{1, 2, 3, 0, 1, 4, 5, 6, 0}}, inv = a, prod;
    EXPECT_DOUBLE_EQ(matrix_determinant(&a), 1);
    invert_matrix(&inv);
    multiply_matrices(&prod, &a, &inv);
    for (int k = 0; k < 9; k++) EXPECT_NEAR(prod.m[k], kIdentityMatrix3.m[k], 1e-12);

    // The zero middle row makes the determinant exactly 0. The inversion must then print its
    // message and leave the matrix untouched. The cast may drop const because singular itself is
    // not const.
    Matrix3 singular = {{1, 2, 3, 0, 0, 0, 4, 5, 6}}, before = singular;
    std::string text = capture([](const void* m) { invert_matrix((Matrix3*)m); }, &singular);
    EXPECT_EQ(text, "\n *** Determinant is zero! ***\n\n");
    for (int k = 0; k < 9; k++) EXPECT_EQ(singular.m[k], before.m[k]);
}

TEST(Matrix3Ops, RotationConventions) {
    // x turns by +angle, y and z by -angle (right-handed), applied as m v.
    Matrix3 m;
    // Matrix3 is read by rows here: m[0..2] is the first row. Matrix4 below is stored by columns,
    // with the translation in m[12..14].
    auto apply = [](const Matrix3& r, Vec3 v) {
        Vec3 o = {r.m[0] * v.x + r.m[1] * v.y + r.m[2] * v.z, r.m[3] * v.x + r.m[4] * v.y + r.m[5] * v.z,
                  r.m[6] * v.x + r.m[7] * v.y + r.m[8] * v.z};
        return o;
    };
    rotation_matrix_x(&m, M_PI / 2);
    expect_vec(apply(m, kYAxis), 0, 0, 1);
    rotation_matrix_y(&m, M_PI / 2);
    expect_vec(apply(m, kZAxis), -1, 0, 0);
    rotation_matrix_z(&m, M_PI / 2);
    expect_vec(apply(m, kXAxis), 0, -1, 0);
}

TEST(Matrix4Ops, TransformTransposeAndFrame) {
    Matrix4 m;
    frame_matrix(&m, &kYAxis, &kZAxis);  // x' = y, y' = z, z' = x
    m.m[12] = 1, m.m[13] = 2, m.m[14] = 3;
    Vec3 p = {1, 0, 0}, out;
    // The point (1, 0, 0) picks out the first column, (0, 1, 0), and the translation (1, 2, 3) is
    // added to it, giving (1, 3, 3).
    transform_point(&out, &m, &p);
    expect_vec(out, 1, 3, 3);
    Matrix4 t;
    // The full transpose moves the translation from m[12] to m[3]. The in-place form below swaps
    // just the 3x3 part, so m[12] keeps its 1.
    transpose_matrix4(&t, &m);
    EXPECT_EQ(t.m[3], 1);
    EXPECT_EQ(t.m[1], m.m[4]);
    Matrix4 r = m;
    transpose_rotation_in_place(&r);
    EXPECT_EQ(r.m[12], 1);
    EXPECT_EQ(r.m[1], m.m[4]);
    EXPECT_EQ(r.m[4], m.m[1]);
}

TEST(Matrix4Ops, EulerAngles) {
    Matrix4 id;
    frame_matrix(&id, &kXAxis, &kYAxis);
    double ax, ay, az;
    matrix_to_euler_angles(&ax, &ay, &az, &id);
    EXPECT_DOUBLE_EQ(ax, 0);
    EXPECT_DOUBLE_EQ(ay, 0);
    EXPECT_DOUBLE_EQ(az, 0);
    Matrix4 m = id;
    // With m[2] = -1 the y angle is 90 degrees, and the x and z turns act about the same axis.
    // Only their combination is determined, so z is fixed at 0. Clearing m[0] keeps the first
    // column at length 1.
    m.m[2] = -1;
    m.m[0] = 0;
    matrix_to_euler_angles(&ax, &ay, &az, &m);
    EXPECT_DOUBLE_EQ(ay, 90);
    EXPECT_DOUBLE_EQ(az, 0);
}

TEST(Matrix4Ops, InterpolateRotation) {
    Matrix4 m1, m2, out;
    frame_matrix(&m1, &kXAxis, &kYAxis);
    frame_matrix(&m2, &kYAxis, &kZAxis);  // 120 degrees about (1,1,1)
    EXPECT_DOUBLE_EQ(interpolate_rotation(&out, &m1, &m2, 0.0), 0.0);
    for (int k = 0; k < 16; k++) EXPECT_NEAR(out.m[k], m1.m[k], 1e-12);
    // The returned angle is in radians: the full 120 degrees at t = 1, and 0 at t = 0 above.
    double theta = interpolate_rotation(&out, &m1, &m2, 1.0);
    EXPECT_NEAR(theta, 2 * M_PI / 3, 1e-12);
    for (int k = 0; k < 16; k++) EXPECT_NEAR(out.m[k], m2.m[k], 1e-12) << k;
    // Equal orientations define no axis, so this case must return 0 without dividing by a zero
    // length.
    EXPECT_DOUBLE_EQ(interpolate_rotation(&out, &m2, &m2, 0.5), 0.0);  // equal orientations
    // Half a turn about z: the axis still comes out and t = 1 reaches m2.
    Vec3 mx = {-1, 0, 0}, my = {0, -1, 0};
    frame_matrix(&m2, &mx, &my);
    theta = interpolate_rotation(&out, &m1, &m2, 1.0);
    EXPECT_NEAR(theta, M_PI, 1e-12);
    // At half a turn the rotation between the frames is symmetric, so the differences of opposite
    // entries that usually give the axis vanish. The comparison allows 1e-9 here instead of 1e-12.
    for (int k = 0; k < 16; k++) EXPECT_NEAR(out.m[k], m2.m[k], 1e-9) << k;
    interpolate_rotation(&out, &m1, &m2, 0.5);
    Vec3 col0 = {out.m[0], out.m[1], out.m[2]};
    // A half turn can go either way round, so the midpoint is checked for unit length and not for
    // a direction.
    EXPECT_TRUE(is_unit_vector(&col0));
}

TEST(Matrix4Ops, InterpolateFramesIsOrthonormal) {
    Matrix4 m1, m2, out;
    frame_matrix(&m1, &kXAxis, &kYAxis);
    frame_matrix(&m2, &kYAxis, &kZAxis);
    // A translation is put into one input to show that it does not reach the result, where m[12]
    // is expected to be 0.
    m1.m[12] = 5;
    interpolate_frames(&out, &m1, &m2, 0.3);
    Vec3 a = {out.m[0], out.m[1], out.m[2]}, b = {out.m[4], out.m[5], out.m[6]}, c = {out.m[8], out.m[9], out.m[10]};
    EXPECT_TRUE(is_orthonormal_frame(&a, &b, &c));
    EXPECT_EQ(out.m[12], 0);
    EXPECT_EQ(out.m[15], 1);
}

TEST(VecPrinting, Formats) {
    Vec3 v = {1, 2, 2};
    // The formats differ in ways callers depend on: print_vector ends the line while the next two
    // do not, and the labelled form prints five decimals instead of six.
    EXPECT_EQ(capture([](const void* p) { print_vector((const Vec3*)p); }, &v), "1.000000 2.000000 2.000000\n");
    EXPECT_EQ(capture([](const void* p) { print_vector_and_length((const Vec3*)p); }, &v),
              "(1.000000, 2.000000, 2.000000), len = 3.000000");
    EXPECT_EQ(capture([](const void* p) { print_labelled_vector("v = ", (const Vec3*)p); }, &v),
              "v = 1.00000, 2.00000, 2.00000");
    Matrix4 m;
    frame_matrix(&m, &kXAxis, &kYAxis);
    // Stored by columns but printed by rows, so m[12] appears at the end of the first line.
    m.m[12] = 7;
    EXPECT_EQ(capture([](const void* p) { print_matrix4((const Matrix4*)p); }, &m),
              "1.0000 0.0000 0.0000 7.0000 \n0.0000 1.0000 0.0000 0.0000 \n0.0000 0.0000 1.0000 0.0000 \n"
              "0.0000 0.0000 0.0000 1.0000 \n\n");
}
