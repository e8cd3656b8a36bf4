// Principal axes against the mathematics: the Jacobi decomposition of known symmetric matrices,
// the axes of an ellipse of points in a tilted plane, ties going to the lower index, and the
// alignment that lays the ellipse into the xy plane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_measures.h"
#include "knot_fixture.h"
#include "model/principal_axes.h"
#include "model/transformations.h"
#include "model/view_matrix.h"

namespace {
using namespace relax_test;

TEST(PrincipalAxes, JacobiDecomposesSymmetricMatrices) {
    struct Case {
        double a[3][3];
        int rotations_at_least;
    } cases[] = {
        {{{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}, 1},
        {{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 1},  // eigenvalues 2 - sqrt 2, 2, 2 + sqrt 2
        {{{7, 0, 0}, {0, -3, 0}, {0, 0, 1}}, 0},    // already diagonal: no rotation at all
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1},     // rank one: eigenvalues 3, 0, 0
    };
    for (const Case& c : cases) {
        double** a = numeric_matrix(1, 3);
        double** v = numeric_matrix(1, 3);
        double* d = numeric_vector(1, 3);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) a[i + 1][j + 1] = c.a[i][j];
        int rotations = -1;
        ASSERT_TRUE(jacobi_eigen(a, 3, d, v, &rotations));
        EXPECT_GE(rotations, c.rotations_at_least);
        if (c.rotations_at_least == 0) {
            EXPECT_EQ(rotations, 0);
        }
        double trace = 0;
        for (int k = 1; k <= 3; k++) {
            trace += d[k];
            // A v_k = d_k v_k with the original matrix, and the columns orthonormal.
            for (int i = 0; i < 3; i++) {
                double av = 0;
                for (int j = 0; j < 3; j++) av += c.a[i][j] * v[j + 1][k];
                EXPECT_NEAR(av, d[k] * v[i + 1][k], 1e-10);
            }
            for (int m = 1; m <= 3; m++) {
                double dot = 0;
                for (int i = 1; i <= 3; i++) dot += v[i][k] * v[i][m];
                EXPECT_NEAR(dot, k == m ? 1.0 : 0.0, 1e-12);
            }
        }
        EXPECT_NEAR(trace, c.a[0][0] + c.a[1][1] + c.a[2][2], 1e-12);
        free_numeric_matrix(a);
        free_numeric_matrix(v);
        free_numeric_vector(d);
    }
    // The arrays hold their whole index range lo..hi (the sanitizers see any overrun).
    int* iv = numeric_int_vector(2, 9);
    for (int i = 2; i <= 9; i++) iv[i] = i;
    EXPECT_EQ(iv[9], 9);
    free_numeric_int_vector(iv);
    EXPECT_EQ(numeric_vector(3, 1), nullptr);
}

// n points of the ellipse (a cos t, b sin t, 0) turned by the frame (e1, e2, e3): the ellipse's
// long axis along e1, its short axis along e2, its plane normal to e3.
void build_tilted_ellipse(double a, double b, const Vec3& e1, const Vec3& e2, int n) {
    TestComponent c;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n, x = a * std::cos(t), y = b * std::sin(t);
        c.beads.push_back(Vec3{x * e1.x + y * e2.x, x * e1.y + y * e2.y, x * e1.z + y * e2.z});
    }
    build_test_knot({c});
}

TEST(PrincipalAxes, OfATiltedEllipse) {
    // Moments of the ellipse: about its long axis sum (b sin t)^2, about its short axis
    // sum (a cos t)^2, about its normal the sum of both. Largest: the normal; middle: the short axis.
    const double a = 3.0, b = 1.0;
    Vec3 e1 = {2, 1, 2}, e2 = {1, 2, -2}, e3;
    mult_vector(&e1, &e1, 1.0 / 3);
    mult_vector(&e2, &e2, 1.0 / 3);
    cross_product(&e3, &e1, &e2);
    build_tilted_ellipse(a, b, e1, e2, 72);
    Vec3 major, second, origin = {0, 0, 0};
    double ratio = principal_axes_of_beads(&major, &second, 0, knot.bead_count - 1, &origin);
    EXPECT_NEAR(std::fabs(dot_product(&major, &e3)), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(dot_product(&second, &e2)), 1.0, 1e-12);
    EXPECT_NEAR(ratio, (a * a + b * b) / (b * b), 1e-9);
    EXPECT_NEAR(vector_length(&major), 1.0, 1e-12);
    // The same about a centre: the ellipse moved away and measured about its centre.
    Vec3 shift = {5, -7, 11};
    for (int k = 0; k < knot.bead_count; k++) add_vector(&knot.bead_positions[k], &knot.bead_positions[k], &shift);
    double moved_ratio = principal_axes_of_beads(&major, &second, 0, knot.bead_count - 1, &shift);
    EXPECT_NEAR(moved_ratio, ratio, 1e-9);
    EXPECT_NEAR(std::fabs(dot_product(&major, &e3)), 1.0, 1e-12);
}

TEST(PrincipalAxes, TiesGoToTheLowerIndex) {
    // Beads along x: Ixx = 0 and Iyy = Izz. The largest is y (the lower index of the tie), the
    // middle z, and the ratio of the largest to the smallest (zero) moment is infinite.
    build_test_knot({chain({{-2, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false)});
    Vec3 major, second;
    double ratio = principal_axes_of_knot(&major, &second);
    EXPECT_EQ(major.x, 0.0);
    EXPECT_EQ(major.y, 1.0);
    EXPECT_EQ(major.z, 0.0);
    EXPECT_EQ(second.z, 1.0);
    EXPECT_TRUE(std::isinf(ratio));
}

TEST(PrincipalAxes, AlignLaysTheEllipseIntoTheXyPlane) {
    int saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    set_default_parameters();
    Vec3 e1 = {0, 0.6, 0.8}, e2 = {0, -0.8, 0.6};  // the ellipse in the yz plane, tilted
    build_tilted_ellipse(3.0, 1.0, e1, e2, 60);
    Vec3 offset = {1, 2, 3};
    for (int k = 0; k < knot.bead_count; k++) add_vector(&knot.bead_positions[k], &knot.bead_positions[k], &offset);
    run_and_capture("align axes");
    // Centred on the bead mean; the normal (largest moment) is now z, the short axis (middle
    // moment) x and the long axis y.
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    EXPECT_NEAR(hi.z, 0, 1e-9);
    EXPECT_NEAR(lo.z, 0, 1e-9);
    EXPECT_NEAR(hi.x - lo.x, 2.0, 1e-9);
    EXPECT_NEAR(hi.y - lo.y, 6.0, 1e-9);
    // The saved frame is right-handed and orthonormal.
    Vec3 cross;
    cross_product(&cross, &saved_axes.e1, &saved_axes.e2);
    EXPECT_NEAR(dot_product(&cross, &saved_axes.e3), 1.0, 1e-12);
    EXPECT_TRUE(is_orthonormal_frame(&saved_axes.e1, &saved_axes.e2, &saved_axes.e3));
    graphics_enabled = saved_graphics;
}

TEST(PrincipalAxes, AlignKeepTurnsTheViewSoThePictureStays) {
    int saved_graphics = graphics_enabled;
    set_default_parameters();
    Vec3 e1 = {2, 1, 2}, e2 = {1, 2, -2};
    mult_vector(&e1, &e1, 1.0 / 3);
    mult_vector(&e2, &e2, 1.0 / 3);
    build_tilted_ellipse(3.0, 1.0, e1, e2, 36);
    graphics_enabled = 0;
    run_and_capture("centre mass");
    // A view turned by 30 degrees about x (column-major: element 4 c + r).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const Matrix4 turned = {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
    struct Case {
        const char* line;
        bool graphics;
        bool beads_turn;
        bool picture_kept;  // view x new beads = old view x old beads
        const char* printed;
    } cases[] = {
        {"align ncaxes keep", true, true, true, ""},
        {"align ncaxes wkeep", true, true, true, "incorrect implementation\n"},
        {"align ncaxes view", true, false, false, ""},
        {"align ncaxes view", false, false, false, ""},
        {"align ncaxes keep", false, true, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
        view_matrix = turned;
        graphics_enabled = k.graphics;
        std::string out = run_and_capture(k.line);
        graphics_enabled = 0;
        EXPECT_EQ(out, k.printed);
        bool moved = false;
        for (int b = 0; b < knot.bead_count; b++) moved |= vector_distance(&knot.bead_positions[b], &before[b]) > 1e-9;
        EXPECT_EQ(moved, k.beads_turn);
        if (k.picture_kept) {
            for (int b = 0; b < knot.bead_count; b++) {
                Vec3 seen_now, seen_before;
                transform_point(&seen_now, &view_matrix, &knot.bead_positions[b]);
                transform_point(&seen_before, &turned, &before[b]);
                EXPECT_NEAR(vector_distance(&seen_now, &seen_before), 0, 1e-9) << b;
            }
        }
        if (!k.graphics) {
            for (int i = 0; i < 16; i++) EXPECT_EQ(view_matrix.m[i], turned.m[i]);
        } else if (!k.beads_turn) {
            // "view": the rotation block holds the rows e1, e2, e3 of the axes just found.
            const Vec3* rows[3] = {&saved_axes.e1, &saved_axes.e2, &saved_axes.e3};
            for (int r = 0; r < 3; r++)
                for (int col = 0; col < 3; col++) EXPECT_EQ(view_matrix.m[4 * col + r], (*rows[r])[col]);
        }
        // Put the ellipse back in its tilted place for the next row.
        for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b] = before[b];
    }
    view_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    graphics_enabled = saved_graphics;
}

}  // namespace
