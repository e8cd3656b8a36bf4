// The knot-geometry views with windows (Xvfb in CI): field-line points and lines per tracer through
// a counting emitter, Lorenz orbits against a plain Euler loop, the magnetic tracer started on the
// wire, the one-frame save, and the proximity map window (callbacks leave the view current).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "scenery/field_lines.h"
#include "scenery/proximity_map.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/windows/windows.h"

namespace {

int strips = 0, point_sets = 0;
std::vector<Vec3> vertices;
void count_strip() { strips++; }
void count_points() { point_sets++; }
void count_vertex(double x, double y, double z) { vertices.push_back({x, y, z}); }
void count_end() {}

struct CountingEmitter {
    CountingEmitter() {
        strips = point_sets = 0;
        vertices.clear();
        field_emitter = {count_strip, count_points, count_vertex, count_end};
    }
    ~CountingEmitter() { use_screen_field_emitter(); }
};

std::vector<Vec3> ring(int n, double r) {
    std::vector<Vec3> p;
    for (int k = 0; k < n; k++) p.push_back({r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n), 0});
    return p;
}

struct GeometryViewsGl : ::testing::Test {
    void SetUp() override {
        if (!graphics_test::display_ready()) GTEST_SKIP() << "no display";
        set_default_parameters();
        reset_field_lines();
        select_view_window();
    }
    void TearDown() override { reset_field_lines(); }
};

TEST_F(GeometryViewsGl, PointsAndLinesPerTracer) {
    build_test_knot({{ring(3, 2), true}});
    CaptureOutput quiet;
    const struct {
        const char* line;
        int strips, point_sets, vertices;
    } cases[] = {
        // magnetic on 3 beads: 3 lines of two strips, npoints + 1 vertices each
        {"field type magnetic tracer beads npoints 10", 6, 0, 6 * 11},
        {"field type magnetic tracer grid ncells 4 npoints 5", 2 * 25, 0, 2 * 25 * 6},
        {"field type lorenz tracer cubic ncells 2 npoints 7", 27, 0, 27 * 8},
        {"field type standardmap tracer grid ncells 8 npoints 3", 0, 81, 81 * 4},
        {"field type 3dstandardmap tracer cubic ncells 1 npoints 2", 0, 8, 8 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        reset_field_lines();
        execute_command_line(c.line);
        CountingEmitter counting;
        draw_field_lines();
        EXPECT_EQ(strips, c.strips);
        EXPECT_EQ(point_sets, c.point_sets);
        EXPECT_EQ(int(vertices.size()), c.vertices);
    }
    // The counters follow the magnetic tracer only: 3 lines and 2 npoints points per line.
    reset_field_lines();
    execute_command_line("field type magnetic npoints 10");
    {
        CountingEmitter counting;
        draw_field_lines();
    }
    EXPECT_EQ(run_captured("field"),
              "Current field type is `magnetic', traced using the `beads' method.\n60 points drawn in 3 field lines\n");
    // The grid starts from -gsize in steps of 2 gsize / ncells: 81 points from -10 to 10 by 2.5.
    reset_field_lines();
    execute_command_line("field type standardmap tracer grid npoints 0");  // 0 is refused; 432 stays
    execute_command_line("field npoints 1");
    CountingEmitter counting;
    draw_field_lines();
    ASSERT_EQ(vertices.size(), 162u);
    EXPECT_DOUBLE_EQ(vertices[0].x, -10);
    EXPECT_DOUBLE_EQ(vertices[0].y, -10);
    EXPECT_DOUBLE_EQ(vertices[2].y, -7.5);  // the second start point's first vertex
    EXPECT_DOUBLE_EQ(vertices[160].x, 10);
}

TEST_F(GeometryViewsGl, LorenzOrbitIsTwentyEulerStepsPerVertex) {
    build_test_knot({{{{1, 1, 1}, {-3, 2, 20}, {5, -5, 25}, {0.5, 0.1, 2}}, true}});
    CaptureOutput quiet;
    execute_command_line("field type lorenz tracer beads npoints 50 deltat 0.002");
    CountingEmitter counting;
    draw_field_lines();
    ASSERT_EQ(vertices.size(), 4u * 51);
    for (int b = 0; b < 4; b++) {
        double x = knot.bead_positions[b].x, y = knot.bead_positions[b].y, z = knot.bead_positions[b].z;
        for (int k = 0; k <= 50; k++) {
            const Vec3& v = vertices[b * 51 + k];
            ASSERT_NEAR(v.x, x, 1e-9 * (1 + std::fabs(x)));
            ASSERT_NEAR(v.y, y, 1e-9 * (1 + std::fabs(y)));
            ASSERT_NEAR(v.z, z, 1e-9 * (1 + std::fabs(z)));
            for (int s = 0; s < 20; s++) {
                const double dt = 0.002;
                const double nx = x + 10.0 * (y - x) * dt, ny = y + (x * (28.0 - z) - y) * dt,
                             nz = z + (x * y - 2.666666666 * z) * dt;
                x = nx, y = ny, z = nz;
            }
        }
    }
}

// The default magnetic tracer starts on the beads, the ends of two segments: nothing non-finite may
// be drawn, and the saved frame holds finite numbers only.
TEST_F(GeometryViewsGl, MagneticLinesFromTheWireAreFiniteAndOneFrameIsSaved) {
    build_test_knot({{ring(12, 4), true}});
    CaptureOutput quiet;
    execute_command_line("field type magnetic npoints 40 step 0.5");
    std::remove("f");
    set_parameter("Debug", 8888, 0.0);
    {
        CountingEmitter counting;
        draw_field_lines();
        EXPECT_FALSE(vertices.empty());
        for (const Vec3& v : vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    EXPECT_EQ(params.Debug, 0);
    std::ifstream f("f");
    ASSERT_TRUE(f.good());
    std::string line;
    int numbers = 0, blanks = 0;
    while (std::getline(f, line)) {
        if (line.empty()) {
            blanks++;
            continue;
        }
        double x, y, z;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << line;
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << line;
        numbers++;
    }
    EXPECT_EQ(blanks, 24);  // two strips per bead
    EXPECT_EQ(numbers, 24 * 41);
    f.close();
    std::remove("f");
    {
        CountingEmitter counting;  // Debug is 0 again: the next frame writes nothing
        draw_field_lines();
    }
    EXPECT_FALSE(std::ifstream("f").good());
}

TEST_F(GeometryViewsGl, MapWindowOpensComputesAndLeavesTheViewCurrent) {
    build_test_knot({{ring(40, 6), true}});
    const int view = window_table[VIEW_WINDOW].id;
    std::string out;
    {
        CaptureOutput capture;
        execute_command_line("map open 200 150");
        graphics_test::pump();
        EXPECT_EQ(glutGetWindow(), view);
        ASSERT_TRUE(proximity_map_open);
        EXPECT_EQ(proximity_map.n, 40);
        execute_command_line("map open");
        graphics_test::pump();
        out = capture.take();
        EXPECT_NE(out.find("already opened, resizing"), std::string::npos);
        EXPECT_EQ(glutGetWindow(), view);
        // The knot changes: the open map follows.
        build_test_knot({{ring(30, 6), true}});
        knot_changed();
        graphics_test::pump();
        EXPECT_EQ(proximity_map.n, 30);
        EXPECT_EQ(glutGetWindow(), view);
        execute_command_line("map mode 3");  // not a mode: reported, the mode stays edges
        out = capture.take();
        EXPECT_NE(out.find("unknown option 3, use one of"), std::string::npos);
        EXPECT_NE(out.find("map mode is `edges'"), std::string::npos);
        execute_command_line("map close");
        graphics_test::pump();
        EXPECT_FALSE(proximity_map_open);
        execute_command_line("map close");
        EXPECT_NE(capture.take().find("not opened"), std::string::npos);
        EXPECT_EQ(glutGetWindow(), view);
    }
}

// The map window's drags and keys: zoom doubles per 102.2 pixels, rotation lands on 15 degrees,
// a pick clamps to the map, arrows wrap, m cycles the measure; the view stays current throughout.
TEST_F(GeometryViewsGl, MapWindowDragsAndKeys) {
    build_test_knot({{ring(20, 6), true}});
    const int view = window_table[VIEW_WINDOW].id;
    CaptureOutput capture;
    execute_command_line("map open 300 300");
    graphics_test::pump();
    ProximityMapState& m = proximity_map;
    ASSERT_EQ(m.n, 20);
    map_mouse_with_modifiers(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100, 0);
    map_motion(100 + 102, 100);
    EXPECT_NEAR(m.scale, std::pow(2.0, 102 / 102.2), 1e-12);
    map_mouse_with_modifiers(GLUT_RIGHT_BUTTON, GLUT_UP, 0, 0, 0);
    map_motion(500, 100);  // no drag: nothing moves
    EXPECT_NEAR(m.scale, std::pow(2.0, 102 / 102.2), 1e-12);
    map_mouse_with_modifiers(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10, GLUT_ACTIVE_ALT);
    map_motion(10 + 37, 10);
    EXPECT_EQ(m.angle, 30.0);
    map_mouse_with_modifiers(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0, 0);
    execute_command_line("map untran");
    // A pick at window pixel (x, y) of the untransformed 300 x 300 map: cell (x / 15, (300 - y) / 15).
    map_mouse_with_modifiers(GLUT_LEFT_BUTTON, GLUT_DOWN, 46, 300 - 100, 0);
    EXPECT_EQ(m.marker, 1);
    EXPECT_EQ(m.pick_i, 3);
    EXPECT_EQ(m.pick_j, 6);
    map_motion(5000, -5000);  // beyond the map: clamped to the last cell
    EXPECT_EQ(m.pick_i, 19);
    EXPECT_EQ(m.pick_j, 19);
    map_mouse_with_modifiers(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0, 0);
    capture.take();
    map_special_key(GLUT_KEY_RIGHT, 0, 0);  // wraps to 0
    map_special_key(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(m.pick_i, 0);
    EXPECT_EQ(m.pick_j, 0);
    EXPECT_NE(capture.take().find("distance between edges 0 and 0 is 0.000000"), std::string::npos);
    map_keyboard('m', 0, 0);
    EXPECT_EQ(m.mode, 2);
    EXPECT_NE(capture.take().find("map mode is `beads'"), std::string::npos);
    for (int k = 0; k < 3; k++) map_keyboard('m', 0, 0);
    EXPECT_EQ(m.mode, 1);  // beads, lattice, angle, back to edges
    EXPECT_EQ(glutGetWindow(), view);
    execute_command_line("map close");
    graphics_test::pump();
}

}  // namespace
