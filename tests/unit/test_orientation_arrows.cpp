// Orientation arrows: the beads that get arrows, the shape file's format and refusals, and the
// view axes taken from the view rotation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/view_matrix.h"
#include "render/overlays/orientation_arrows.h"
#include "render/scene/three_d_options.h"
#include "tests/unit/knot_test_support.h"

namespace {

std::vector<Vec3> line_of(int n) {
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) pts.push_back({double(i), 0, 0});
    return pts;
}

TEST(OrientationArrows, BeadsAlongClosedAndOpenComponents) {
    int saved_start = arrow_start, saved_step = arrow_step;
    arrow_start = 3;
    arrow_step = 20;
    build_test_knot({{line_of(50), true}});
    EXPECT_EQ(orientation_arrow_beads(0), (std::vector<int>{3, 23, 43}));
    build_test_knot({{line_of(50), false}});
    EXPECT_EQ(orientation_arrow_beads(0), (std::vector<int>{4, 24, 44}));
    // A second component counts from its own first bead.
    build_test_knot({{line_of(10), true}, {line_of(50), true}});
    EXPECT_EQ(orientation_arrow_beads(1), (std::vector<int>{13, 33, 53}));
    arrow_step = 0;  // never an endless loop
    EXPECT_EQ(orientation_arrow_beads(1).size(), 47u);
    arrow_start = saved_start;
    arrow_step = saved_step;
}

TEST(OrientationArrows, ShapeFileFormat) {
    ArrowShape two = parse_arrow_shape("1 2 3\n4 5 6\n");
    EXPECT_FALSE(two.ok);
    EXPECT_EQ(two.message, "bad number of vertices (2)!");
    ArrowShape groups = parse_arrow_shape("# c\n0 0 0\n10 0 0\n0 10 0\n\n0 0 0\n-10 0 0\n0 -10 5\n");
    ASSERT_TRUE(groups.ok);
    ASSERT_EQ(groups.polygons.size(), 2u);
    EXPECT_DOUBLE_EQ(groups.polygons[0][1].x, 1.0);  // tenths of scene units
    EXPECT_DOUBLE_EQ(groups.polygons[1][2].z, 0.5);
    std::string many;
    for (int i = 0; i < 103; i++) many += "1 1 1\n";
    EXPECT_EQ(parse_arrow_shape(many).message, "bad number of vertices (103)!");
    EXPECT_FALSE(parse_arrow_shape("1 1 1\n2 2 2\n3 3 3" + std::string(120, ' ') + "\n").ok);
    std::ifstream f(std::string(QX_SOURCE_HOME) + "/basic/orientation_arrow.txt");
    ASSERT_TRUE(f.good());
    std::stringstream ss;
    ss << f.rdbuf();
    ArrowShape ours = parse_arrow_shape(ss.str());
    EXPECT_TRUE(ours.ok) << ours.message;
    EXPECT_EQ(ours.polygons.size(), 2u);
}

TEST(OrientationArrows, ViewAxesAreTheRowsOfTheViewRotation) {
    Matrix4 saved = view_matrix, r;
    Vec3 axis = {0, 0, 1};
    axis_rotation_matrix4(&r, &axis, 90);
    set_view_matrix(&r);
    Vec3 x, z;
    get_rotation_axes(&x, nullptr, &z);
    // The view turns the knot 90 degrees about z: the screen's right is the knot's -y.
    EXPECT_NEAR(x.x, 0, 1e-12);
    EXPECT_NEAR(x.y, -1, 1e-12);
    EXPECT_NEAR(z.z, 1, 1e-12);
    set_view_matrix(&saved);
}

}  // namespace
