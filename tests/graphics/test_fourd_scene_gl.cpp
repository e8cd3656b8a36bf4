// The 4-D scene with windows (Xvfb in CI), drawn by the real knot draw through a counting draw
// method: the surface styles' line strips, loops and polygons, what spactivate and spslice change,
// and the polytopes' cylinders in the proportion of their edge counts.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "fourd/display_options.h"
#include "fourd/fourd.h"
#include "fourd/scene_4d.h"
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

namespace {

// Kept at file scope because the draw hooks are plain functions without a context argument, so the
// counts have nowhere else to go.
struct Tally {
    int polygons = 0, quads = 0, strips = 0, loops = 0;
} tally;
void polygon() { tally.polygons++; }
void quads() { tally.quads++; }
void strip() { tally.strips++; }
void loop() { tally.loops++; }
void ignore() {}
void ignore_vector(const double*) {}

// Swaps the counters in for its own lifetime. The default initialiser of saved runs before the
// constructor body, so it copies the hooks before they are overwritten, and the destructor puts
// them back.
struct CountingMethod {
    DrawHooks saved = draw_hooks;
    CountingMethod() {
        tally = Tally{};
        // The initialisers are positional and must follow the field order of DrawHooks. Many slots
        // share a signature, so a reordering there could still compile and count the wrong
        // primitive.
        draw_hooks = DrawHooks{ignore_vector, ignore_vector, polygon, ignore, quads, ignore, strip, ignore, loop, ignore};
    }
    ~CountingMethod() { draw_hooks = saved; }
};

// A circle of radius 5 whose height waves three times per turn. The loop stops before t reaches 2
// pi, so the first point is not repeated; the caller's closed flag joins the ends.
std::vector<Vec3> ring(int n) {
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n;
        pts.push_back({5 * std::cos(t), 5 * std::sin(t), 0.4 * std::sin(3 * t)});
    }
    return pts;
}

struct FourDSceneGl : ::testing::Test {
    void SetUp() override {
        if (!graphics_test::display_ready()) GTEST_SKIP() << "no display";
        set_default_parameters();
        saved_resource = resource_dir;
        resource_dir = QX_SOURCE_HOME "/resource";
        forget_polytope_request();
        CaptureOutput quiet;
        reset_4d_views();
        set_4d_projection_mode(0, "persp", 1);
        build_test_knot({{ring(30), true}});
        params.p4dss = 30;
        execute_command_line("splane 0 15");
        draw_specials();  // with windows the specials drawing places the plane
        execute_command_line("spin");
        // The tests' expected counts build on these 450 elements; a mismatch here is fatal and
        // keeps the test body from running.
        ASSERT_EQ(spin_surface.count, 450);
    }
    std::string saved_resource;
    void TearDown() override {
        resource_dir = saved_resource;
        forget_polytope_request();
        CaptureOutput quiet;
        reset_4d_views();
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
        show_flags &= ~0x20000u;
        params.p4dsm = 1;
    }
    // Each call counts from zero and returns a copy, so a later draw leaves earlier results
    // unchanged.
    Tally draw() {
        CountingMethod counting;
        draw_knot();
        return tally;
    }
};

TEST_F(FourDSceneGl, StylesReachTheDrawMethod) {
    struct Row {
        // Style 6 expects zero in all three counters; quads are not compared here.
        int style, polygons, strips, loops;
    } rows[] = {{1, 0, 450, 0}, {2, 0, 450, 0}, {4, 0, 0, 450}, {7, 0, 0, 450}, {0, 450, 0, 0}, {10, 450, 0, 0}, {6, 0, 0, 0}};
    for (const Row& r : rows) {
        params.p4dsm = r.style;
        Tally t = draw();
        EXPECT_EQ(t.polygons, r.polygons) << r.style;
        EXPECT_EQ(t.strips, r.strips) << r.style;
        EXPECT_EQ(t.loops, r.loops) << r.style;
    }
}

TEST_F(FourDSceneGl, LatitudeCommandsChangeWhatIsDrawn) {
    params.p4dsm = 1;
    CaptureOutput quiet;
    execute_command_line("spactivate 0 90 0 1");
    // Half of the 450 strips remain.
    EXPECT_EQ(draw().strips, 225);
    execute_command_line("spslice 1 1 1");
    // The slice takes 15 more: 225 - 15 = 210.
    EXPECT_EQ(draw().strips, 210);
    execute_command_line("spactivate -90 90");
    // Activating the full range also brings back what the slice removed.
    EXPECT_EQ(draw().strips, 450);
}

TEST_F(FourDSceneGl, PolytopeCylindersFollowTheEdgeCounts) {
    CaptureOutput quiet;
    execute_command_line("4doptions display p 0");
    int five = draw().quads;
    execute_command_line("4doptions display p 3");
    int twenty_four = draw().quads;
    // With zero quads the proportion below would hold trivially as 0 = 0.
    ASSERT_GT(five, 0);
    // Cross-multiplying avoids integer division: at q quads a cylinder both sides are 960q.
    EXPECT_EQ(twenty_four * 10, five * 96);  // 96 edges against 10, the same quads a cylinder
    execute_command_line("4doptions display +c");
    Tally t = draw();
    // Adding c to the display leaves the cylinders' quads unchanged.
    EXPECT_EQ(t.quads, twenty_four);
    execute_command_line("4doptions display c");
    t = draw();
    EXPECT_EQ(t.strips, 16);
    EXPECT_EQ(t.loops, 4);
    // Without the plus sign, c replaces the polytope, so its quads vanish.
    EXPECT_EQ(t.quads, 0);
}

}  // namespace
