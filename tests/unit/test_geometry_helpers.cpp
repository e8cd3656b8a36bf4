// Geometry helpers: point-segment and segment-segment distances (degenerate, parallel and
// collinear inputs, and against an independent reference), the close-segment test, 2-D tests,
// frames, random directions, conversions, planes, spheres and points along the knot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/bead_parameter.h"
#include "knot_test_support.h"

namespace {

// Checks geometry routines in three ways: against tables of hand-worked answers, against a
// separately written solver, and by properties that must hold for random input. Code that prints
// is run through a wrapper that switches output capture on and off and leaves the text here for
// the expectations that follow. The tests share global state, namely the capture buffer, the
// close-distance setting, the random generator and the current knot. Tests that draw random
// numbers therefore seed first, and the knot test builds its own knot before asking for points on
// it.
std::string captured_text;

// Runs fn with output captured, returns its result and leaves the printed text in captured_text
// until the next call replaces it. The result is stored in a variable, so fn must return a value;
// callers with nothing to return hand back 0.
template <typename Fn>
auto capturing(Fn fn) {
    capture_output = 1;
    // Without this, text left from an earlier capture would be taken for output of fn.
    captured_output.clear();
    auto r = fn();
    capture_output = 0;
    captured_text = captured_output;
    return r;
}

// Compares component by component. A tolerance of 0 demands equality, which the tests use to show
// that an output vector was left untouched.
void expect_vec(const Vec3& v, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

double clamp01(double x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

// Independent reference: minimise |p0 + s u - q0 - t v| over the unit square of parameters by
// the clamped normal equations (both segments of positive length).
double reference_segment_distance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    // d1 and d2 run along the two segments and r goes from q0 to p0. The squared distance is then
    // a quadratic in s and t whose coefficients are the dot products below.
    Vec3 d1, d2, r;
    subtract_vectors(&d1, &p1, &p0);
    subtract_vectors(&d2, &q1, &q0);
    subtract_vectors(&r, &p0, &q0);
    // a and e are squared lengths and are divided by later, so a zero-length segment must not be
    // passed in.
    double a = dot_product(&d1, &d1), e = dot_product(&d2, &d2), f = dot_product(&d2, &r);
    double c = dot_product(&d1, &r), b = dot_product(&d1, &d2), den = a * e - b * b;
    // den is a * e times the squared sine of the angle between the segments, so it vanishes for
    // parallel ones. Any s will then do as a start, and the clamping of t below corrects it. For
    // the unit x segment against x from 1.1 to 2, s starts at 0, t comes out near -1.22 and is set
    // to 0, and s becomes 1, giving the gap of 0.1.
    double s = den > 1e-14 ? clamp01((b * f - c * e) / den) : 0.0;
    // The best t for the chosen s. If it falls outside 0 to 1, the nearest point of the second
    // segment is an end, and s has to be solved again for that end; keeping the old s would give
    // too large a distance.
    double t = (b * s + f) / e;
    if (t < 0) {
        t = 0;
        s = clamp01(-c / a);
    } else if (t > 1) {
        t = 1;
        // Projects q1 onto the first segment, as the branch above does with q0.
        s = clamp01((b - c) / a);
    }
    Vec3 cp = {p0.x + s * d1.x, p0.y + s * d1.y, p0.z + s * d1.z};
    Vec3 cq = {q0.x + t * d2.x, q0.y + t * d2.y, q0.z + t * d2.z};
    return vector_distance(&cp, &cq);
}

}  // namespace

TEST(Segments, ClosestPointOnSegment) {
    struct {
        Vec3 p, a, b, expect;
        double distance;
    } rows[] = {
        {{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1},       // interior
        {{3, 0, 4}, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, std::sqrt(4 + 16)},  // beyond b
        {{-2, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, std::sqrt(2)},     // before a
        {{0, 3, 4}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, std::sqrt(1 + 4 + 9)},  // a = b
        {{0, 0, 1}, {0, 0, 0}, {1e-4, 0, 0}, {0, 0, 0}, 1},    // shorter than ~3.2e-4: a
        {{1, 5, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 0}, 3},        // exactly at the end
    };
    for (const auto& r : rows) {
        // The distance is checked through both entry points, since the one that also returns the
        // point and the one that does not must agree.
        Vec3 out;
        EXPECT_NEAR(closest_point_on_segment(&out, &r.p, &r.a, &r.b), r.distance, 1e-12);
        expect_vec(out, r.expect.x, r.expect.y, r.expect.z);
        EXPECT_NEAR(distance_to_segment(&r.p, &r.a, &r.b), r.distance, 1e-12);
    }
}

TEST(Segments, ClosestPointsOfTwoSegments) {
    // Where many pairs are equally near, the expected points also fix which pair is returned. Side
    // by side at distance 1, it is the pair at the two start points, (0,0,0) and (0,1,0).
    struct {
        const char* name;
        Vec3 p0, p1, q0, q1;
        double distance;
        Vec3 on_p, on_q;
    } rows[] = {
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0, {0, 0, 0}, {0, 0, 0}},
        {"skew above", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 2, {0, 0, 0}, {0, 0, 2}},
        {"parallel side by side", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, 1, {0, 0, 0}, {0, 1, 0}},
        {"lines meet outside both", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 4, 0}, std::sqrt(5.0), {1, 0, 0}, {3, 1, 0}},
        {"end to interior", {0, 0, 0}, {1, 0, 0}, {2, -1, 1}, {2, 1, 1}, std::sqrt(2.0), {1, 0, 0}, {2, 0, 1}},
        {"parallel end to end", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, std::sqrt(2.0), {1, 0, 0}, {2, 1, 0}},
        {"antiparallel apart", {0, 0, 0}, {1, 0, 0}, {4, 0, 1}, {3, 0, 1}, std::sqrt(5.0), {1, 0, 0}, {3, 0, 1}},
        // Collinear runs (straight stretches of lattice knots) are solved exactly, without the
        // sampled fallback or its complaint.
        {"collinear gap", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 1, {1, 0, 0}, {2, 0, 0}},
        {"collinear touching", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, {1, 0, 0}, {1, 0, 0}},
        {"collinear reversed gap", {0, 0, 5}, {0, 0, 6}, {0, 0, 9}, {0, 0, 8}, 2, {0, 0, 6}, {0, 0, 8}},
        {"zero-length second", {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {1, 3, 0}, 3, {1, 0, 0}, {1, 3, 0}},
    };
    for (const auto& r : rows) {
        // No expected coordinate is near 99, so an output that was not written fails the
        // comparison.
        Vec3 op = {99, 99, 99}, oq = {99, 99, 99};
        double d = capturing([&] { return closest_points_on_segments(&r.p0, &r.p1, &r.q0, &r.q1, &op, &oq); });
        EXPECT_NEAR(d, r.distance, 1e-9) << r.name;
        expect_vec(op, r.on_p.x, r.on_p.y, r.on_p.z);
        expect_vec(oq, r.on_q.x, r.on_q.y, r.on_q.z);
        // Empty text shows that none of these rows made the solver print a complaint.
        EXPECT_EQ(captured_text, "") << r.name;
    }
}

TEST(Segments, ShortFirstSegmentLeavesOutputsUnwritten) {
    // The first segment is just 5e-6 long. The distance is still right, but the closest points are
    // not stored, so a caller must not read them after such a call.
    Vec3 p0 = {0, 0, 0}, p1 = {5e-6, 0, 0}, q0 = {-1, 2, 0}, q1 = {1, 2, 0};
    Vec3 op = {7, 7, 7}, oq = {8, 8, 8};
    EXPECT_DOUBLE_EQ(closest_points_on_segments(&p0, &p1, &q0, &q1, &op, &oq), 2.0);
    expect_vec(op, 7, 7, 7, 0);
    expect_vec(oq, 8, 8, 8, 0);
    // Both segments single points: the distance of the points, no NaN.
    Vec3 z = {3, 4, 0};
    EXPECT_DOUBLE_EQ(closest_points_on_segments(&p0, &p0, &z, &z, &op, &oq), 5.0);
}

TEST(Segments, AgreesWithReferenceOnRandomPairs) {
    // A fixed seed makes the same pairs come up on each run, so the index printed on failure
    // identifies the pair.
    sRand(1234);
    int checked = 0;
    for (int i = 0; i < 4000; i++) {
        Vec3 p0, p1, q0, q1, op, oq;
        random_vector_in_cube(&p0, 1);
        random_vector_in_cube(&p1, 1);
        random_vector_in_cube(&q0, 1);
        random_vector_in_cube(&q1, 1);
        Vec3 u, v, n;
        // subtract_vectors hands back its output pointer, so the difference is normalised in
        // place.
        unit_vector(&u, subtract_vectors(&u, &p1, &p0));
        unit_vector(&v, subtract_vectors(&v, &q1, &q0));
        // For unit vectors the squared length of the cross product is the squared sine of the
        // angle. The limit 1e-4 thus skips pairs within about 0.57 degrees of parallel.
        if (vector_length_squared(cross_product(&n, &u, &v)) < 1e-4) continue;  // the parallel shortcut is approximate
        double d = closest_points_on_segments(&p0, &p1, &q0, &q1, &op, &oq);
        ASSERT_NEAR(d, reference_segment_distance(p0, p1, q0, q1), 1e-9) << i;
        ASSERT_NEAR(vector_distance(&op, &oq), d, 1e-12);
        ASSERT_LT(distance_to_segment(&op, &p0, &p1), 1e-9);  // the points lie on their segments
        ASSERT_LT(distance_to_segment(&oq, &q0, &q1), 1e-9);
        checked++;
    }
    // Guards against a loop that passes because it skipped nearly all its pairs.
    EXPECT_GT(checked, 3500);
}

TEST(Segments, SampledSearch) {
    Vec3 p0 = {0, 0, 0}, p1 = {1, 0, 0}, q0 = {0, 1, 0}, q1 = {1, 1, 0}, op, oq;
    EXPECT_DOUBLE_EQ(sampled_segment_distance(&p0, &p1, &q0, &q1, &op, &oq, 30), 1.0);
    // The far ends are never sampled: the best pair stops one step short of them.
    Vec3 r0 = {2, 0, 0}, r1 = {1.5, 0, 0};
    // Ten steps place samples at 0 to 0.9 on the first segment and at 2 down to 1.55 on the
    // second. The best pair is 1.55 - 0.9 = 0.65 apart, although the true gap is 0.5.
    double d = sampled_segment_distance(&p0, &p1, &r0, &r1, &op, &oq, 10);
    EXPECT_NEAR(d, 0.65, 1e-12);
    expect_vec(op, 0.9, 0, 0);
    expect_vec(oq, 1.55, 0, 0);
    // A zero-length segment gives the start-point distance.
    EXPECT_DOUBLE_EQ(sampled_segment_distance(&p0, &p0, &q0, &q1, &op, &oq, 30), 1.0);
}

TEST(Segments, CloseSegmentDistance) {
    double saved = params.close;
    // The value lies between the gaps 0.11 and 0.125 used in the rows, so those two rows straddle
    // the limit.
    params.close = 0.12;
    Vec3 p0 = {0, 0, 0}, p1 = {1, 0, 0}, op, oq;
    struct {
        Vec3 q0, q1;
        bool far;
    } rows[] = {
        {{0.5, 0.05, -1}, {0.5, 0.05, 1}, false},  // crossing above: computed
        {{0.5, 0.125, 0}, {0.5, 1, 0}, true},      // y gap beyond close
        {{0.5, 0.11, 0}, {0.5, 1, 0}, false},      // y gap within close
        {{-2, 0, 0}, {-1.2, 0, 0}, true},          // x gap beyond close
        {{0.5, 0, 3}, {0.6, 0, 0.2}, true},        // z gap beyond close
        {{1.1, 0, 0}, {2, 0, 0}, false},           // collinear, gap 0.1
    };
    for (const auto& r : rows) {
        double d = segment_distance_if_close(&p0, &p1, &r.q0, &r.q1, &op, &oq);
        if (r.far) {
            // 1e6 is the exact marker returned when the segments are too far apart along one axis;
            // it is not a measured distance.
            EXPECT_EQ(d, 1e6);
        } else {
            EXPECT_NEAR(d, reference_segment_distance(p0, p1, r.q0, r.q1), 1e-9);
        }
        // The counting variant must return the same value in both cases, the 1e6 marker included.
        EXPECT_EQ(segment_distance_counted(&p0, &p1, &r.q0, &r.q1, &op, &oq), d);
    }
    // A failed EXPECT does not leave the function, so the setting is put back for later tests even
    // when a row fails.
    params.close = saved;
}

TEST(Segments, CountedTwinReportsEveryHundredCalls) {
    Vec3 p0 = {0, 0, 0}, p1 = {1, 0, 0}, q0 = {5, 0, 0}, q1 = {6, 0, 0}, op, oq;
    std::string all;
    capture_output = 1;
    captured_output.clear();
    // Any run of 200 consecutive calls contains exactly two multiples of 100, so the expected
    // number of reports does not depend on where a running count stood before the loop.
    for (int i = 0; i < 200; i++) segment_distance_counted(&p0, &p1, &q0, &q1, &op, &oq);
    capture_output = 0;
    // Two reports of seven counts in 200 calls.
    EXPECT_EQ(std::count(captured_output.begin(), captured_output.end(), '\n'), 2);
}

TEST(TwoD, SegmentsIntersect) {
    Vec3 a0 = {0, 0, 0}, a1 = {2, 0, 0}, b0 = {1, -1, 0}, b1 = {1, 1, 0}, pt;
    double s = -1, t = -1;
    EXPECT_TRUE(segments_intersect_2d(&a0, &a1, &b0, &b1, &pt, &s, &t));
    // s and t are lengths along the segments, not fractions: the crossing lies halfway along two
    // segments of length 2, and both values are 1.
    EXPECT_NEAR(s, 1, 1e-12);
    EXPECT_NEAR(t, 1, 1e-12);
    expect_vec(pt, 1, 0, 0);
    EXPECT_TRUE(segments_intersect_2d(&a0, &a1, &b0, &b1, nullptr, nullptr, nullptr));
    // t is stored even when it is out of range and the test fails.
    Vec3 e0 = {0, 0, 0}, e1 = {2, 2, 0}, c0 = {1.5, 0, 0}, c1 = {1.5, 0.5, 0};  // lines meet at t = 1.5 > 0.5
    // Values that no result here can equal show which outputs are written when the test fails: t
    // is, s is not.
    t = -99;
    s = -99;
    EXPECT_FALSE(segments_intersect_2d(&e0, &e1, &c0, &c1, &pt, &s, &t));
    EXPECT_NEAR(t, 1.5, 1e-12);
    EXPECT_EQ(s, -99);
    // Degenerate and parallel inputs.
    EXPECT_FALSE(segments_intersect_2d(&a0, &a0, &b0, &b1, &pt, &s, &t));
    // Seen in the plane, this segment coincides with the first one, yet the answer is false,
    // because parallel segments yield no single crossing point.
    Vec3 d0 = {0, 0, 0}, d1 = {2, 0, 1};  // parallel in the plane, different z
    EXPECT_FALSE(segments_intersect_2d(&a0, &a1, &d0, &d1, &pt, &s, &t));
}

TEST(TwoD, SegmentsCross) {
    // Unlike segments_intersect_2d, this test counts collinear overlap as a crossing. Touching
    // counts too, while the last row stops at (0.4, 0.6), short of the meeting point (0.5, 0.5).
    struct {
        Vec3 A, B, C, D;
        bool cross;
    } rows[] = {
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},   // X
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true},   // collinear overlapping
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false},  // collinear apart
        {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 3, 0}, false},  // T short of the segment
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 3, 0}, true},   // T touching
        {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.4, 0.6, 0}, false},
    };
    for (const auto& r : rows) EXPECT_EQ(segments_cross_2d(&r.A, &r.B, &r.C, &r.D), r.cross);
}

TEST(TwoD, RayHitsSegment) {
    Vec3 a = {1, -1, 0}, b = {1, 1, 0}, p = {0, 0, 0};
    // The end point b belongs to the segment: direction (1, 1) reaches x = 1 at y = 1 and hits,
    // while (1, 1.01) arrives at y = 1.01 and misses. The direction need not have unit length.
    struct {
        Vec3 dir;
        bool hit;
    } rows[] = {
        {{1, 0, 0}, true},      // straight through
        {{-1, 0, 0}, false},    // segment behind the start
        {{0, 1, 0}, false},     // parallel
        {{1, 1, 0}, true},      // through the end point b
        {{1, 1.01, 0}, false},  // just past it
    };
    for (const auto& r : rows) EXPECT_EQ(ray_hits_segment_2d(&p, &r.dir, &a, &b), r.hit);
}

TEST(TwoD, PointInSegmentBand) {
    Vec3 a = {0, 0, 0}, b = {3, 0, 0};
    double h = 0.5;
    // The band is half open both ways: it leaves out the start a and takes in the end b, and it
    // takes in the side at -h but not the one at +h. Of two segments laid end to end in a line,
    // only one therefore claims the join.
    struct {
        Vec3 p;
        bool inside;
    } rows[] = {
        {{1, 0, 0}, true},     {{0, 0, 0}, false},   {{3, 0, 0}, true},    {{1, -0.5, 0}, true},
        {{1, 0.5, 0}, false},  {{3.01, 0, 0}, false}, {{1, 0.49, 0}, true}, {{1, -0.51, 0}, false},
    };
    for (const auto& r : rows) EXPECT_EQ(point_in_segment_band(&a, &b, &r.p, h), r.inside) << r.p.x << "," << r.p.y;
}

TEST(TwoD, Lines) {
    Vec3 p1 = {0, 0, 0}, p2 = {2, 2, 0}, q1 = {0, 2, 0}, q2 = {2, 0, 0}, out = {5, 5, 5};
    EXPECT_TRUE(intersect_lines_2d(&out, &p1, &p2, &q1, &q2));
    expect_vec(out, 1, 1, 0);
    Vec3 r1 = {0, 1, 0}, r2 = {2, 3, 0};
    // Reset so that the check after the failed call can show that the output was not touched.
    out = {5, 5, 5};
    EXPECT_FALSE(intersect_lines_2d(&out, &p1, &p2, &r1, &r2));  // parallel
    expect_vec(out, 5, 5, 5, 0);
    double line[3];
    line_through_points_2d(line, &p1, &p1);  // equal points: a defined line, no NaN
    EXPECT_FALSE(std::isnan(line[0]) || std::isnan(line[1]) || std::isnan(line[2]));
    line_through_points_2d(line, &q1, &q2);
    // The three numbers are the coefficients of A x + B y + C = 0, so both defining points must
    // satisfy the equation.
    EXPECT_NEAR(line[0] * q1.x + line[1] * q1.y + line[2], 0, 1e-12);
    EXPECT_NEAR(line[0] * q2.x + line[1] * q2.y + line[2], 0, 1e-12);
    // The arguments are x and y of two points. Both have x = 1 here, and a vertical line has no
    // slope, so the call fails.
    EXPECT_FALSE(line_slope_intercept(&out, 1, 0, 1, 5));
    EXPECT_TRUE(line_slope_intercept(&out, 0, 1, 2, 5));  // y = 2x + 1 as m x + y = c: m = -2
    EXPECT_DOUBLE_EQ(out.x, -2);
    EXPECT_DOUBLE_EQ(out.y, 1);
    Vec3 d = {1, 0, 0}, below = {0, -1, 0}, above = {0, 1, 0};
    EXPECT_TRUE(right_of_line_2d(&below, &p1, &d));
    EXPECT_FALSE(right_of_line_2d(&above, &p1, &d));
    EXPECT_TRUE(not_right_of_line_2d(&above, &p1, &d));
}

TEST(Frames, PerpendicularPairsAreRightHandedFrames) {
    Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.6, 0, 0.8}, {0.01, 0, 0.99995}, {-0.48, 0.6, -0.64}};
    for (Vec3 d : dirs) {
        // The loop variable is a copy, so it can be normalised in place without changing the
        // table.
        unit_vector(&d, &d);
        Vec3 u, w, c;
        perpendicular_pair(&u, &w, &d);
        EXPECT_TRUE(is_orthonormal_frame(&u, &w, &d));
        // Orthonormal vectors may still form a left-handed set; u x w = d settles the handedness.
        cross_product(&c, &u, &w);
        EXPECT_TRUE(nearly_equal_vectors(&c, &d));
        perpendicular_pair_z(&u, &w, &d);
        EXPECT_TRUE(is_orthonormal_frame(&u, &w, &d));
        // The direction goes in as the third vector and the first two are filled in from it.
        // Turning the frame afterwards must leave that third vector unchanged.
        Vec3 frame[3] = {{0, 0, 0}, {0, 0, 0}, d};
        frame_from_direction(frame);
        rotate_frame(frame, 0.7);
        EXPECT_TRUE(is_orthonormal_frame(&frame[0], &frame[1], &frame[2]));
        EXPECT_TRUE(equal_vectors(&frame[2], &d));
    }
    Vec3 zero = {0, 0, 0}, u, w;
    perpendicular_pair(&u, &w, &zero);  // zero direction: zero outputs, no NaN
    EXPECT_TRUE(is_zero_vector(&u) && is_zero_vector(&w));
}

TEST(Frames, PerpendicularAtAngleAndRandomFrame) {
    Vec3 a = {0, 0, 1}, b = {1, 0, 0}, out;
    perpendicular_at_angle(&out, &a, &b, 0);  // n = b x a = (0,-1,0); a x n = (1,0,0)
    expect_vec(out, 1, 0, 0);
    // A quarter turn from a x n gives n itself, which fixes the sense in which the angle grows.
    perpendicular_at_angle(&out, &a, &b, M_PI / 2);
    expect_vec(out, 0, -1, 0);
    sRand(77);
    for (int i = 0; i < 50; i++) {
        Vec3 u, w, d;
        random_frame(&u, &w, &d);
        ASSERT_TRUE(is_orthonormal_frame(&u, &w, &d));
    }
}

TEST(RandomDirections, Cones) {
    sRand(5);
    for (int i = 0; i < 200; i++) {
        Vec3 v;
        random_direction_in_cone(&v, 0);
        ASSERT_TRUE(equal_vectors(&v, &kZAxis));
    }
    double zmin = 1, zmax = -1;
    for (int i = 0; i < 4000; i++) {
        Vec3 v;
        // The angle is the full opening of the cone, so 2 pi covers the sphere and pi / 2 below
        // keeps v within pi / 4 of the z axis, that is z >= cos(pi / 4), about 0.707.
        random_direction_in_cone(&v, 2 * M_PI);
        ASSERT_TRUE(is_unit_vector(&v));
        zmin = std::min(zmin, v.z);
        zmax = std::max(zmax, v.z);
    }
    // For uniform directions each of these caps holds 0.5% of the sphere, about 20 of 4000 draws,
    // so missing one by chance is very unlikely.
    EXPECT_LT(zmin, -0.99);  // the whole sphere
    EXPECT_GT(zmax, 0.99);
    for (int i = 0; i < 1000; i++) {
        Vec3 v;
        random_direction_in_cone(&v, M_PI / 2);
        ASSERT_GE(v.z, std::cos(M_PI / 4) - 1e-12);
    }
    for (int i = 0; i < 1000; i++) {
        Vec3 v;
        random_vector_in_cube(&v, 0.5);
        ASSERT_TRUE(std::fabs(v.x) < 0.5 && std::fabs(v.y) < 0.5 && std::fabs(v.z) < 0.5);
    }
}

TEST(RandomDirections, TestTallySumsToTheCount) {
    for (int i = 0; i < 10; i++) {
        Vec3 sum;
        // The table is ordered so that entries i and 19 - i are opposite. Checking unit length for
        // the first ten therefore covers their partners as well.
        add_vector(&sum, &kTestDirections[i], &kTestDirections[19 - i]);
        EXPECT_TRUE(is_zero_vector(&sum)) << i;
        EXPECT_TRUE(is_unit_vector(&kTestDirections[i])) << i;
    }
    sRand(3);
    capturing([] {
        test_random_directions(5, 0);
        return 0;
    });
    // The total must stand directly under the rule. With 0 as second argument it is 1000 although
    // the first is 5; with 1, in the call below, it equals the first argument, 7.
    EXPECT_NE(captured_text.find("   ----------\n   1000\n"), std::string::npos);
    EXPECT_EQ(captured_text.substr(0, 4), " 0: ");
    capturing([] {
        test_random_directions(7, 1);
        return 0;
    });
    EXPECT_NE(captured_text.find("   ----------\n   7\n"), std::string::npos);
}

TEST(Conversions, SphericalCylindricalAndComponents) {
    Vec3 v;
    spherical_to_cartesian(&v, 2, M_PI / 2, M_PI / 2);
    expect_vec(v, 0, 2, 0);
    double r, th, ph, z;
    // The length is sqrt(1 + 1 + 2) = 2. The cosine of the angle to the z axis is sqrt(2) / 2, and
    // x = y, so both angles are pi / 4.
    Vec3 p = {1, 1, std::sqrt(2.0)};
    cartesian_to_spherical(&p, &r, &th, &ph);
    EXPECT_NEAR(r, 2, 1e-12);
    EXPECT_NEAR(th, M_PI / 4, 1e-12);
    EXPECT_NEAR(ph, M_PI / 4, 1e-12);
    Vec3 zero = {0, 0, 0};
    cartesian_to_spherical(&zero, &r, &th, &ph);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(th, 0);
    cartesian_to_cylindrical(&p, &r, &th, &z);
    cylindrical_to_cartesian(&v, r, th, z);
    expect_vec(v, p.x, p.y, p.z);
    Vec3 c = {1, 2, 3};
    // One step moves y into x, z into y and x into z. A negative count goes the other way, and
    // three steps restore the vector.
    rotate_components(&c, 1);
    expect_vec(c, 2, 3, 1);
    c = {1, 2, 3};
    rotate_components(&c, -1);
    expect_vec(c, 3, 1, 2);
    c = {1, 2, 3};
    rotate_components(&c, 3);
    expect_vec(c, 1, 2, 3);
}

TEST(PlanesAndSpheres, PlanesTrianglesSpheres) {
    Vec3 a = {0, 0, 1}, b = {1, 0, 1}, c = {0, 1, 1}, n;
    triangle_normal(&n, &a, &b, &c);
    expect_vec(n, 0, 0, 1);
    triangle_normal(&n, &a, &b, &b);  // degenerate: the zero cross product
    expect_vec(n, 0, 0, 0);
    double plane[4];
    Vec3 p1 = {1, 0, 2}, p2 = {0, 3, 1}, p3 = {2, 2, -1};
    plane_through_points(plane, &p1, &p2, &p3);
    for (const Vec3* p : {&p1, &p2, &p3}) EXPECT_NEAR(plane[0] * p->x + plane[1] * p->y + plane[2] * p->z + plane[3], 0, 1e-12);
    // The same three points, one per row, must give the same four coefficients.
    Matrix3 m = {{p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z}};
    double plane2[4];
    plane_from_matrix(plane2, &m);
    for (int i = 0; i < 4; i++) EXPECT_DOUBLE_EQ(plane2[i], plane[i]);
    // A step along the plane's normal raises the plane expression from zero by the squared length
    // of the normal, and a step back lowers it by as much, so the two points lie on known sides.
    Vec3 off = {plane[0], plane[1], plane[2]}, out_side, in_side;
    add_vector(&out_side, &p1, &off);
    subtract_vectors(&in_side, &p1, &off);
    EXPECT_TRUE(plane_side(&out_side, plane[0], plane[1], plane[2], plane[3]));
    EXPECT_FALSE(plane_side(&in_side, plane[0], plane[1], plane[2], plane[3]));
    EXPECT_FALSE(plane_side(&p1, plane[0], plane[1], plane[2], plane[3]));  // on the plane: not strictly above
    Vec3 q = {0, 0, 0}, nrm = {0, 0, 1}, below = {0, 0, -1};
    EXPECT_TRUE(is_behind(&below, &q, &nrm));
    EXPECT_FALSE(is_behind(&nrm, &q, &nrm));

    Vec3 pts[4] = {{3, 2, 3}, {1, 4, 3}, {1, 2, 5}, {-1, 2, 3}};  // on the sphere about (1,2,3), radius 2
    Vec3 centre;
    double radius = 0;
    EXPECT_TRUE(sphere_through_points(&centre, &radius, pts));
    expect_vec(centre, 1, 2, 3);
    EXPECT_NEAR(radius, 2, 1e-12);
    // Four points in one plane do not fix a single sphere, so the call must return false and print
    // its message.
    Vec3 flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_FALSE(capturing([&] { return sphere_through_points(&centre, &radius, flat); }));
    EXPECT_EQ(captured_text, "\n *** Determinant is zero! ***\n\n");
}

TEST(PlanesAndSpheres, TangentPointOffset) {
    Vec3 c = {0, 0, 0}, q = {2, 0, 0}, e = {0, 1, 0}, out;
    tangent_point_offset(&out, &c, &q, &e, 1);
    // The tangent point lies radius squared / distance = 1/2 along the line to q, and sqrt(1 -
    // 1/4) = sqrt(3) / 2 off it towards e.
    expect_vec(out, 0.5, std::sqrt(3.0) / 2, 0);
    Vec3 qt;
    subtract_vectors(&qt, &out, &q);
    EXPECT_NEAR(dot_product(&qt, &out), 0, 1e-12);  // the tangent is perpendicular to the radius
    // At distance 0.5 the same formula gives 1 / 0.5 = 2 along the line, beyond the radius, and a
    // negative value under the root.
    Vec3 inside = {0.5, 0, 0};
    tangent_point_offset(&out, &c, &inside, &e, 1);  // no tangent from inside: finite, no NaN
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
}

TEST(KnotPoints, PointAtBeadParameter) {
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    Vec3 out;
    ASSERT_TRUE(point_at_bead_parameter(&out, 2.25));  // 0.75 of bead 2 + 0.25 of bead 3
    expect_vec(out, 0.75, 1, 0);
    ASSERT_TRUE(point_at_bead_parameter(&out, 3.5));  // the closing segment, back to bead 0
    expect_vec(out, 0, 0.5, 0);
    // The message names bead -1, so the bead number is rounded down; cutting off the fraction
    // would give the valid bead 0.
    EXPECT_FALSE(capturing([&] { return point_at_bead_parameter(&out, -0.5); }));
    EXPECT_EQ(captured_text, " *** bad bead number of -1\n");
    EXPECT_FALSE(capturing([&] { return point_at_bead_parameter(&out, knot.bead_capacity + 0.5); }));
    // A slot past the last bead but inside the arrays holds no bead: refused, not read.
    ASSERT_LT(4, knot.bead_capacity);
    EXPECT_FALSE(capturing([&] { return point_at_bead_parameter(&out, 4.5); }));
    EXPECT_EQ(captured_text, " *** bad bead number of 4\n");
    // The closing segment stays valid right up to its end, so parameters just below the bead count
    // are accepted.
    ASSERT_TRUE(point_at_bead_parameter(&out, 3.999));
}
