// Geometric measures against known shapes: squares, regular polygons, straight runs and hairpins.
#include <gtest/gtest.h>

#include <cmath>

#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_measures.h"
#include "knot_test_support.h"

// Corners run counterclockwise from (r, 0, z), and the first is not repeated at the end; the
// caller's closed flag supplies the last edge.
static std::vector<Vec3> regular_polygon(int n, double r, double z = 0) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), z});
    return p;
}

// Takes a plain function pointer, so only lambdas without captures can be passed and their
// arguments must be constants.
static std::string captured(void (*fn)()) {
    captured_output.clear();
    capture_output = 1;
    fn();
    capture_output = 0;
    return captured_output;
}

TEST(Geometry, BoxesCentresAndRadii) {
    set_default_parameters();
    build_test_knot({{{{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}}, true}, {{{-1, 1, 1}, {1, 1, 1}}, false}});
    Vec3 hi, lo, centre;
    double r = -1;
    bounding_box(&hi, &lo);
    EXPECT_EQ(hi.x, 2);
    EXPECT_EQ(hi.y, 4);
    EXPECT_EQ(hi.z, 6);
    EXPECT_EQ(lo.x, -1);
    knot_extents(&hi, &lo, &centre, &r);
    // The centre is the mean of all six beads, not the middle of the box: x is 4 / 6 = 0.67, where
    // the box middle would be 0.5.
    EXPECT_DOUBLE_EQ(centre.x, (0 + 2 + 2 + 0 - 1 + 1) / 6.0);
    EXPECT_DOUBLE_EQ(centre.y, (0 + 0 + 4 + 4 + 1 + 1) / 6.0);
    EXPECT_GT(r, 0);
    EXPECT_DOUBLE_EQ(knot_diameter(), 2 * r);
    // The farthest bead from the origin is (0, 4, 6), at the square root of 52.
    EXPECT_DOUBLE_EQ(knot_radius_about_origin(), std::sqrt(16 + 36.0));

    component_bounding_box(&hi, &lo, 1);
    EXPECT_EQ(hi.x, 1);
    EXPECT_EQ(lo.x, -1);
    EXPECT_EQ(lo.y, 1);
    Vec3 c = {9, 9, 9};
    component_centre(&c, 1);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 1);
    double cr = 0;
    component_extents(&hi, &lo, &cr, 1);
    // Both beads lie at distance 1 from their centre (0, 1, 1), so the radius and the radius of
    // gyration agree.
    EXPECT_DOUBLE_EQ(cr, 1.0);
    EXPECT_DOUBLE_EQ(component_radius_of_gyration(1), 1.0);

    // Invalid component indices leave every output untouched.
    Vec3 keep_hi = {7, 7, 7}, keep_lo = {8, 8, 8}, keep_c = {5, 5, 5};
    double keep_r = 3;
    // The knot has components 0 and 1, so -1 and 2 are the nearest indices outside the range on
    // either side.
    for (int k : {-1, 2, 99}) {
        component_bounding_box(&keep_hi, &keep_lo, k);
        component_extents(&keep_hi, &keep_lo, &keep_r, k);
        component_centre(&keep_c, k);
    }
    EXPECT_EQ(keep_hi.x, 7);
    EXPECT_EQ(keep_lo.x, 8);
    EXPECT_EQ(keep_c.x, 5);
    EXPECT_EQ(keep_r, 3);
}

TEST(Geometry, EmptyKnot) {
    build_test_knot({});
    // The outputs start nonzero, so the zeros below prove that they are written even for an empty
    // knot, unlike the invalid index case.
    Vec3 hi = {1, 1, 1}, lo = {1, 1, 1}, centre = {1, 1, 1};
    double r = 5;
    knot_extents(&hi, &lo, &centre, &r);
    EXPECT_EQ(hi.x, 0);
    EXPECT_EQ(lo.y, 0);
    EXPECT_EQ(centre.z, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(knot_radius_about_origin(), 0);
    EXPECT_EQ(knot_diameter(), 0);
    EXPECT_EQ(total_knot_length(), 0);
    EXPECT_EQ(first_component_rog(), 0);
}

TEST(Geometry, AnglesAtBeads) {
    set_default_parameters();
    // The angle is the one between the two edges meeting at the bead, not the turn: in the last
    // case the path turns by 60 degrees, which leaves 120.
    struct Case {
        std::vector<Vec3> pts;
        int bead;
        double angle;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1, 180.0},     // straight run
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0}}, 1, 0.0},     // hairpin doubling back
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1, 90.0},      // right angle
        {{{0, 0, 0}, {1, 0, 0}, {1 + 0.5, std::sqrt(3) / 2, 0}}, 1, 120.0},
    };
    for (const Case& c : cases) {
        build_test_knot({{c.pts, false}});
        EXPECT_NEAR(angle_at_bead(c.bead), c.angle, 1e-9);
    }
}

TEST(Geometry, RegularPolygonAngleStats) {
    set_default_parameters();
    build_test_knot({{regular_polygon(7, 2.0), true}});
    // Beads 0 and 6 are included, so their neighbours must be found across the closing edge; the
    // expected angle is about 128.57.
    for (int i = 0; i < 7; i++) EXPECT_NEAR(angle_at_bead(i), 180.0 - 360.0 / 7, 1e-9);
    set_default_parameters();
    // A square with exact coordinates: every angle is exactly 90, the first bead wins the ties.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    std::string out = captured([] { component_angle_stats(0); });
    EXPECT_EQ(out, "#0: min 90.000000 (3<--0-->1) max 90.000000 (3<--0-->1)  max/min 1.000000  aver 90.000000\n");
    // These switches are globals outside the parameter set handled above, so they are cleared by
    // hand at the end of the test.
    angle_short_form = 1;
    angle_turning_form = 1;
    out = captured([] { component_angle_stats(0); });
    EXPECT_EQ(out, "0 90.000000 0 90.000000 0 1.000000 90.000000\n");
    angle_short_form = 0;
    angle_turning_form = 0;
}

TEST(Geometry, EdgeStatsAndLengths) {
    set_default_parameters();
    // The aspect figure in the printed line depends on the tube radius: 6 / (2 * pi * 0.5) = 1.91.
    params.cyl_rad = 0.5;
    // Open run with edges 1, 2, 3; closed unit square.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}}, false},
                     {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true}});
    double ratio, average, total;
    // The first argument turns printing on and the second selects the component. Three edges of
    // total 6 average 2, and the longest over the shortest is 3 / 1.
    EXPECT_DOUBLE_EQ(component_edge_stats(0, 0, &ratio, &average, &total), 6.0);
    EXPECT_DOUBLE_EQ(ratio, 3.0);
    EXPECT_DOUBLE_EQ(average, 2.0);
    EXPECT_DOUBLE_EQ(total, 6.0);
    // Null outputs are accepted, and the length 4 includes the closing edge from bead 3 back to
    // bead 0.
    EXPECT_DOUBLE_EQ(component_edge_stats(0, 1, nullptr, nullptr, nullptr), 4.0);
    EXPECT_DOUBLE_EQ(total_knot_length(), 10.0);
    std::string out = captured([] { component_edge_stats(1, 0, nullptr, nullptr, nullptr); });
    // The numbers in brackets name the edge by its first bead: the shortest starts at bead 0 and
    // the longest at bead 2.
    EXPECT_EQ(out, "#0: Nb 4 tot 6.000000 aspect 1.91 min 1.000000 (0) max 3.000000 (2) max/min 3.000000 aver 2.000000\n");
}

TEST(Geometry, RadialAndSegmentRanges) {
    // A segment passing near the origin has a smaller distance than either of its end points.
    build_test_knot({{{{-2, 0.5, 0}, {2, 0.5, 0}}, false}});
    double hi, lo;
    segment_distance_range(&hi, &lo);
    EXPECT_NEAR(lo, 0.5, 1e-12);
    EXPECT_NEAR(hi, std::sqrt(4.25), 1e-12);
    double rhi, rlo;
    // This measure looks at beads alone, and both lie at the same distance, so its minimum equals
    // its maximum while the segment range reaches down to 0.5.
    radial_extent(&rhi, &rlo);
    EXPECT_NEAR(rhi, std::sqrt(4.25), 1e-12);
    EXPECT_NEAR(rlo, std::sqrt(4.25), 1e-12);

    // A knot inside the unit sphere stays within it.
    build_test_knot({{regular_polygon(12, 0.9, 0.1), true}});
    segment_distance_range(&hi, &lo);
    EXPECT_LE(hi, 1.0);
    // The beads are all about 0.906 from the origin, but the middles of the edges come closer,
    // about 0.875.
    EXPECT_LT(lo, hi);
    // The radius of gyration is taken about the knot's own centre, (0, 0, 0.1), so the height
    // drops out and exactly 0.9 remains.
    EXPECT_NEAR(first_component_rog(), 0.9, 1e-12);
}
