// The drawing methods' colourings under a display (Xvfb in CI), checked as classes of pixel hues:
// the spectrum and ring colourings run through many hues around a circle, the turning sense gives
// one hue to a circle drawn one way, per-bead colours split the tube where they change, and the
// self-emission method clears to black. Without a display every test is skipped.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/colour/materials.h"
#include "render/tubes/radius_machine.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

using graphics_test::Frame;
using graphics_test::draw_frame;

// The hue classes (30 degrees wide) of the clearly coloured pixels, each with its pixel count.
std::vector<int> hue_classes(const Frame& f) {
    std::vector<int> count(12, 0);
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
            const unsigned char* p = pixel_at(f.rgb, f.w, x, y);
            double h, s, v;
            rgb_to_hsv(&h, &s, &v, p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
            if (s < 0.4 || v < 0.2) continue;
            int k = static_cast<int>(std::fmod(h + 15 + 360, 360) / 30) % 12;
            count[static_cast<size_t>(k)]++;
        }
    return count;
}

// Classes holding at least 2% of the coloured pixels.
std::set<int> main_classes(const std::vector<int>& count) {
    int total = 0;
    for (int c : count) total += c;
    std::set<int> out;
    for (int k = 0; k < 12; k++)
        if (total > 0 && count[static_cast<size_t>(k)] * 50 >= total) out.insert(k);
    return out;
}

// A circle of 24 beads, radius 3, in the plane of the screen, turning counter-clockwise.
void build_circle() {
    TestComponent c{{}, true};
    for (int k = 0; k < 24; k++) c.points.push_back({3 * std::cos(2 * M_PI * k / 24), 3 * std::sin(2 * M_PI * k / 24), 0});
    build_test_knot({c});
    knot.component_table[0].red = 1;
    knot.component_table[0].green = 1;
    knot.component_table[0].blue = 1;
}

struct DrawingMethodGl : ::testing::Test {
    Parameters saved;
    int saved_mode = 0;
    std::string saved_resources;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        saved = params;
        saved_mode = knot_drawing_mode;
        saved_resources = resource_dir;
        gl_test::use_shipped_colours();
        for (int i = 0; i < kMaterialSlots; i++) material_table[i] = default_material_table[i];
        initialize_surfaces();
        build_circle();
        knot_drawing_mode = 1;
        params.sradius = 0.6;
        params.scmode = 1;
        params.background = 0x00404040;
        params.saturation = 1;
        params.value = 1;
        set_draw_method("normal");
    }
    void TearDown() override {
        if (!display_ready()) return;
        set_draw_method("normal");
        params = saved;
        knot_drawing_mode = saved_mode;
        for (int i = 0; i < kMaterialSlots; i++) material_table[i] = default_material_table[i];
        initialize_surfaces();
        clear_radius_program();
        free_bead_colours();
        build_test_knot({});
        if (resource_dir != saved_resources) {
            resource_dir = saved_resources;
            forget_colour_database();
        }
    }
};

TEST_F(DrawingMethodGl, RingColouringsRunThroughTheHues) {
    const struct {
        const char* method;
        size_t at_least;
    } cases[] = {{"bnormal", 6}, {"spectrum", 6}, {"cnormal", 6}, {"sbroken", 6}, {"snormal", 1}};
    run_captured("matrgb s 1 0 0");
    std::set<int> plain = main_classes(hue_classes(draw_frame()));
    EXPECT_EQ(plain, std::set<int>{0});  // the red material alone
    for (const auto& c : cases) {
        // normal turns colour material off, which the material colourings need.
        set_draw_method("normal");
        ASSERT_EQ(set_draw_method(c.method), 1);
        std::set<int> classes = main_classes(hue_classes(draw_frame()));
        EXPECT_GE(classes.size(), c.at_least) << c.method;
    }
}

// Every bead of a counter-clockwise circle turns the same way: one hue, hstart (and hstart + 180
// for the circle drawn the other way round).
TEST_F(DrawingMethodGl, TurningSenseGivesOneHue) {
    params.hstart = 240;
    set_draw_method("circ");
    EXPECT_EQ(main_classes(hue_classes(draw_frame())), std::set<int>{8});
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].y = -knot.bead_positions[b].y;
    knot_changed();
    EXPECT_EQ(main_classes(hue_classes(draw_frame())), std::set<int>{2});
}

// Bead 0 red and bead 12 blue: the tube is red from bead 0 and blue from bead 12 on.
TEST_F(DrawingMethodGl, BeadColoursSplitTheTube) {
    params.scmode = 2;
    run_captured("surface colour 0 rgb:1/0/0 12 rgb:0/0/1");
    std::vector<int> count = hue_classes(draw_frame());
    EXPECT_EQ(main_classes(count), (std::set<int>{0, 8}));
    EXPECT_NEAR(static_cast<double>(count[0]) / count[8], 1.0, 0.35);
}

// The frame stays unlit to its end, also when the text objects' overlay is drawn over it.
TEST_F(DrawingMethodGl, SelfEmissionClearsToBlackAndLightsTheTube) {
    knot.component_table[0].green = 0;
    knot.component_table[0].blue = 0;
    for (int text_shown : {0, 1}) {
        txt_display_off = !text_shown;
        ASSERT_EQ(set_draw_method("SE"), 1);
        Frame f = draw_frame();
        const unsigned char* corner = pixel_at(f.rgb, f.w, 2, 2);
        EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << text_shown;
        EXPECT_EQ(main_classes(hue_classes(f)), std::set<int>{0}) << text_shown;  // lit in the component's red
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << text_shown;
        set_draw_method("normal");
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << text_shown;  // the next method is lit again
    }
    txt_display_off = 1;
}

// The force colouring glows in proportion to the force over fmax; without a scale it gives no
// emission at all (no NaN reaches the material).
TEST_F(DrawingMethodGl, ForcesSetTheEmission) {
    // A writer of forces like any other: the next knot loaded must not keep them.
    motion_written();
    for (int b = 0; b < knot.bead_count; b++) knot.bead_forces[b] = {1, 0, 0};
    const int knot_slot = material_slot_of("knot");
    params.fmax = 2;
    ASSERT_EQ(set_draw_method("forces"), 1);
    draw_frame();
    const float* e = material_table[knot_slot].emission;
    double r, g, b;
    hsv_to_rgb(&r, &g, &b, 44 * 0.5, 0.5, 0.5);  // F = |f| / fmax = 0.5
    EXPECT_NEAR(e[0], r, 1e-6);
    EXPECT_NEAR(e[1], g, 1e-6);
    EXPECT_NEAR(e[2], b, 1e-6);
    params.fmax = -1;
    draw_frame();
    for (int k = 0; k < 3; k++) EXPECT_EQ(e[k], 0) << k;
}

}  // namespace
