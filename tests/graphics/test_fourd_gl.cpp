// The 4-D views with windows (Xvfb in CI): the suspension's polygons through a counting draw
// method, the spin plane placed by the specials drawing, and the twist check putting the beads back.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "fourd/fourd.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/overlays/scene_extras.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/modes/modes.h"

namespace {

// The counting draw method: every polygon and its corners as the hooks received them.
struct Polygon {
    double normal[3];
    std::vector<Vec3> corners;
};
// The hooks below are free functions with no context argument, so they share this list; a hook
// call always refers to its last entry, the polygon begun most recently.
std::vector<Polygon> polygons;
void count_begin() { polygons.push_back({{0, 0, 0}, {}}); }
void count_normal(const double n[3]) {
    // Before the first polygon there is no entry to write to, so the normal is dropped. Several
    // normals within one polygon overwrite each other and the last one stays.
    if (!polygons.empty())
        for (int k = 0; k < 3; k++) polygons.back().normal[k] = n[k];
}
void count_vertex(const double p[3]) {
    if (!polygons.empty()) polygons.back().corners.push_back({p[0], p[1], p[2]});
}
void count_end() {}
void ignore() {}

// Swaps the recording hooks in for the lifetime of the object. The destructor restores the old
// ones even when a failed ASSERT returns early from the test.
struct CountingMethod {
    // Member initializers run before the constructor body, so this copy is taken before any hook
    // is replaced.
    DrawHooks saved = draw_hooks;
    CountingMethod() {
        polygons.clear();
        draw_hooks.begin_polygon = count_begin;
        draw_hooks.end_polygon = count_end;
        draw_hooks.normal = count_normal;
        draw_hooks.vertex = count_vertex;
        // Quads and lines start no entry of their own. Vertices sent between these calls still
        // reach count_vertex and would lengthen the last polygon, which the corner counts in the
        // tests would show.
        draw_hooks.begin_quads = draw_hooks.end_quads = ignore;
        draw_hooks.begin_line_strip = draw_hooks.end_line_strip = ignore;
        draw_hooks.begin_line_loop = draw_hooks.end_line_loop = ignore;
    }
    ~CountingMethod() { draw_hooks = saved; }
};

// A closed ring whose height rises and falls three times per turn, so it is not planar. Bead 0 is
// at (radius, 0, 0); with n = 20, bead 10 lies opposite it.
std::vector<Vec3> ring(int n, double radius, double lift) {
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n;
        pts.push_back({radius * std::cos(t), radius * std::sin(t), lift * std::sin(3 * t)});
    }
    return pts;
}

bool near(const Vec3& a, const double b[3]) {
    return std::fabs(a.x - b[0]) < 1e-9 && std::fabs(a.y - b[1]) < 1e-9 && std::fabs(a.z - b[2]) < 1e-9;
}

struct FourDGl : ::testing::Test {
    void SetUp() override {
        // The skip returns from SetUp at once, but TearDown still runs, so that one only resets
        // plain globals.
        if (!graphics_test::display_ready()) GTEST_SKIP() << "no display";
        set_default_parameters();
        CaptureOutput quiet;
        reset_4d_views();
        set_4d_projection_mode(0, "persp", 1);
        spin_theta[0] = 0.4, spin_theta[1] = 1.1, spin_theta[2] = 2.5;
    }
    void TearDown() override {
        for (double& t : spin_theta) t = 0.0;
        // The tests leave other drawing modes and the spin plane's show flag behind; both would
        // carry over into the next test.
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
        show_flags &= ~0x20000u;
    }
};

// Every edge (i, i + 1 mod n, by bead number, across components too) is coned to both poles: four
// triangles, two facing each way.
TEST_F(FourDGl, SuspensionDrawsFourTrianglesPerBead) {
    build_test_knot({{ring(7, 4, 1), true}, {ring(5, 2, 0.5), true}});
    const int n = knot.bead_count;
    CaptureOutput out;
    execute_command_line("suspend");
    EXPECT_NE(out.take().find("A suspended link may self intersect in 4d"), std::string::npos);
    EXPECT_EQ(knot_drawing_mode, 2048);
    CountingMethod counting;
    glEnable(GL_LIGHTING);
    draw_knot();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the unlit tesseract pass gives the lighting back";
    ASSERT_EQ(static_cast<int>(polygons.size()), 4 * n);
    double up[3], down[3], p[3], q[3];
    project_4d_point(up, 0, 0, 0, params.p4dw);
    project_4d_point(down, 0, 0, 0, -params.p4dw);
    for (int i = 0; i < n; i++) {
        const Vec3 &b0 = knot.bead_positions[i], &b1 = knot.bead_positions[(i + 1) % n];
        project_4d_point(p, b0.x, b0.y, b0.z, 0);
        project_4d_point(q, b1.x, b1.y, b1.z, 0);
        const double* want[4][3] = {{p, q, up}, {q, p, up}, {q, p, down}, {p, q, down}};
        for (int k = 0; k < 4; k++) {
            const Polygon& poly = polygons[4 * i + k];
            ASSERT_EQ(poly.corners.size(), 3u);
            for (int c = 0; c < 3; c++) EXPECT_TRUE(near(poly.corners[c], want[k][c])) << "bead " << i << " triangle " << k;
        }
        // The two faces of each triangle have opposite normals.
        for (int k = 0; k < 3; k++) {
            EXPECT_DOUBLE_EQ(polygons[4 * i].normal[k], -polygons[4 * i + 1].normal[k]);
            EXPECT_DOUBLE_EQ(polygons[4 * i + 2].normal[k], -polygons[4 * i + 3].normal[k]);
        }
    }
}

TEST_F(FourDGl, SpecialsDrawingPlacesTheSpinPlane) {
    build_test_knot({{ring(20, 4, 1), true}});
    knot_changed();  // a new knot, as a load makes it: a plane an earlier test placed is not this one's
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    CaptureOutput out;
    execute_command_line("splane 0 10");
    EXPECT_TRUE(show_flags & 0x20000);
    EXPECT_FALSE(spin_state.plane_positioned);  // with graphics the plane waits for the next frame
    {
        CountingMethod counting;
        draw_specials();
        ASSERT_FALSE(polygons.empty());
        const Polygon& square = polygons.front();
        ASSERT_EQ(square.corners.size(), 4u);
        // The square of side 2 x 4dw about the midpoint of the two beads, normal e2.
        Vec3 mid;
        midpoint(&mid, &knot.bead_positions[0], &knot.bead_positions[10]);
        for (const Vec3& c : square.corners) EXPECT_NEAR(point_distance(&c, &mid), params.p4dw, 1e-9);
        EXPECT_NEAR(square.normal[0], spin_frame.e2.x, 1e-12);
        EXPECT_NEAR(square.normal[2], spin_frame.e2.z, 1e-12);
    }
    EXPECT_TRUE(spin_state.plane_positioned);
    execute_command_line("spin");
    EXPECT_EQ(out.take().find("not positioned"), std::string::npos);
    EXPECT_EQ(spin_surface.count, 10 * params.p4dss);
    // In the 4-D style the specials no longer move the plane.
    clear_spin_plane_positioned();
    CountingMethod counting;
    draw_specials();
    EXPECT_TRUE(polygons.empty());
    EXPECT_FALSE(spin_state.plane_positioned);
}

TEST_F(FourDGl, TwistCheckTurnsTheBeadsAndPutsThemBack) {
    build_test_knot({{ring(20, 4, 1), true}});
    // A copy by value, because the twist changes the knot's own array in place.
    const std::vector<Vec3> before(knot.bead_positions, knot.bead_positions + knot.bead_count);
    params.tsn = 1, params.tsba = 3, params.tsbb = 12;
    CaptureOutput out;
    execute_command_line("tscheck 0.3");
    EXPECT_NE(out.take().find("Twisting ..."), std::string::npos);
    bool moved = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No main loop runs here, so the test calls the idle callback itself until the twist removes
    // it. The deadline keeps a twist that never ends from hanging the test; the null check below
    // then fails.
    while (current_idle_callback() && std::chrono::steady_clock::now() < deadline) {
        run_idle_callback();
        // Accumulated over all steps, since the beads are back in place at the end. Only beads 4
        // to 11, strictly between tsba and tsbb, are compared.
        for (int i = 4; i < 12; i++) moved |= !equal_vectors(&knot.bead_positions[i], &before[i]);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(current_idle_callback(), nullptr);
    EXPECT_NE(out.take().find("Done twisting!"), std::string::npos);
    for (int i = 0; i < knot.bead_count; i++) EXPECT_TRUE(equal_vectors(&knot.bead_positions[i], &before[i])) << i;
    // Beads outside the knot are refused before anything moves.
    params.tsbb = 40;
    // The ring has beads 0 to 19, so 40 is out of range; the missing idle callback shows that no
    // twist was started.
    execute_command_line("tscheck 0.3");
    EXPECT_NE(out.take().find("tsba and tsbb must be bead numbers"), std::string::npos);
    EXPECT_EQ(current_idle_callback(), nullptr);
}

}  // namespace
