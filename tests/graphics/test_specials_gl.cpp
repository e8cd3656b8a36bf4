// The special elements and the information overlay in a real GL context: the overlay line through
// a seam on the text drawer, frame and iteration rates on an injected clock, captions, the GL
// attribute stack, and pixel classes of the backdrop, the axes and the grid.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/energy.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "render/lighting/background_image.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "render/overlays/scene_extras.h"
#include "render/overlays/specials_hooks.h"
#include "render/scene/three_d_options.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

struct DrawnText {
    bool positioned;
    std::string text;
};
std::vector<DrawnText> drawn;
double fake_now = 0;

void capture_text(int has_position, const char* text, double, double, double) {
    drawn.push_back({has_position != 0, text});
}
double fake_clock() { return fake_now; }

std::vector<Vec3> ring(int n, double r, double z) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), z});
    return p;
}

struct SpecialsGl : ::testing::Test {
    SpecialsHooks saved_hooks;
    Parameters saved_params;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        saved_hooks = specials_hooks;
        saved_params = params;
        specials_hooks.draw_text = capture_text;
        specials_hooks.clock_ms = fake_clock;
        drawn.clear();
        init_3d_options(0);
    }
    void TearDown() override {
        if (!display_ready()) return;
        specials_hooks = saved_hooks;
        params = saved_params;
        show_flags = 0;
        set_view_caption(0, nullptr);
        build_test_knot({});
    }
    std::string line() const {
        std::string s;
        for (const DrawnText& d : drawn) s += d.text;
        return s;
    }
};

TEST_F(SpecialsGl, ReadoutsFormOneLineInTheirOrder) {
    build_test_knot({{ring(10, 2, 0), true}, {ring(6, 1, 3), true}});
    energy_stale = 1;
    show_flags = 0x40 | 0x10000 | 0x100 | 0x80;
    draw_info_overlay();
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn[0].positioned);
    for (size_t i = 1; i < drawn.size(); i++) EXPECT_FALSE(drawn[i].positioned) << drawn[i].text;
    double acn = 0, writhe = 0;
    exact_acn_writhe_pair(&acn, &writhe);
    char expected[256];
    // Energy, then acn, the edge lengths (10-gon of radius 2: side 4 sin(pi/10); hexagon of radius
    // 1: side 1) and the Euler angles of the identity view, in that order on one line.
    std::snprintf(expected, sizeof expected, "E = %f, acn = %f, space writhe = %f, Length (mx / mn : aver) = (1.000 1.236) (1.000 1.000), ",
                  energy_function(), acn, writhe);
    EXPECT_EQ(line().rfind(expected, 0), 0u) << line();
    // One pair per component, each with ratio 1 (regular polygons).
    int pairs = 0;
    for (const DrawnText& d : drawn)
        if (d.text.rfind(" (1.000 ", 0) == 0) pairs++;
    EXPECT_EQ(pairs, 2);
}

TEST_F(SpecialsGl, EnergyIsRecomputedOnlyWhenStale) {
    build_test_knot({{ring(10, 2, 0), true}});
    show_flags = 0x40;
    energy_stale = 1;
    draw_info_overlay();
    EXPECT_EQ(energy_stale, 0);
    double first = cached_energy;
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].x *= 3;
    drawn.clear();
    draw_info_overlay();
    EXPECT_EQ(cached_energy, first);  // not stale: the cached value is shown
    energy_stale = 1;
    draw_info_overlay();
    EXPECT_NE(cached_energy, first);
}

TEST_F(SpecialsGl, AcnReadoutFollowsTheKnotWhenItMoves) {
    // A (2,3) torus knot: |writhe| well away from 0; the readout must equal the exact measure.
    std::vector<Vec3> p;
    for (int i = 0; i < 120; i++) {
        double t = 2 * M_PI * i / 120;
        double r = 2 + std::cos(3 * t);
        p.push_back({r * std::cos(2 * t), r * std::sin(2 * t), std::sin(3 * t)});
    }
    build_test_knot({{p, true}});
    double acn = 0, writhe = 0;
    exact_acn_writhe_pair(&acn, &writhe);
    char text[128];
    std::snprintf(text, sizeof text, "acn = %f, space writhe = %f", acn, writhe);
    EXPECT_EQ(overlay_acn_text(), text);
    EXPECT_GT(acn, 3.0);  // a trefoil's average crossing number exceeds its crossing number 3
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b].z = 0.01 * knot.bead_positions[b].z;
    exact_acn_writhe_pair(&acn, &writhe);
    std::snprintf(text, sizeof text, "acn = %f, space writhe = %f", acn, writhe);
    EXPECT_EQ(overlay_acn_text(), text);  // the moved knot is measured again
}

TEST_F(SpecialsGl, FrameRateStabilizesFor58CallsAfterInput) {
    show_flags = 0x80000;
    frames_since_input = 0;
    fake_now = 100000;
    std::vector<std::string> texts;
    for (int i = 0; i < 60; i++) {
        fake_now += 10;  // 100 frames a second
        drawn.clear();
        draw_info_overlay();
        texts.push_back(line());
    }
    for (int i = 0; i < 58; i++) EXPECT_EQ(texts[i], "stabilizing") << i;
    EXPECT_EQ(texts[58], "fps = 100.00");
    // Frames within the same millisecond add no sample (no division by zero).
    for (int i = 0; i < 5; i++) draw_info_overlay();
    fake_now += 600;
    for (int i = 0; i < 3; i++) draw_info_overlay();
    EXPECT_TRUE(std::isfinite(params.fps));
    frames_since_input = 0;  // what a function key, a view press or Return does
    drawn.clear();
    fake_now += 10;
    draw_info_overlay();
    EXPECT_EQ(line(), "stabilizing");
}

TEST_F(SpecialsGl, IterationRateStabilizesOncePerRun) {
    show_flags = 0x100000;
    fake_now = 500000;
    for (int i = 0; ips_calls < 58; i++) {
        fake_now += 10;
        params.iteration += 5;
        drawn.clear();
        draw_info_overlay();
        EXPECT_EQ(line(), "stabilizing");
    }
    for (int i = 0; i < 60; i++) {
        fake_now += 10;
        params.iteration += 5;  // 500 iterations a second
        drawn.clear();
        draw_info_overlay();
    }
    EXPECT_EQ(line(), "ips = 500.00");
    frames_since_input = 0;
    drawn.clear();
    draw_info_overlay();
    EXPECT_NE(line(), "stabilizing");
}

TEST_F(SpecialsGl, CaptionsInOrderAndOnlyThoseSet) {
    show_flags = 0x8000000;
    set_view_caption(2, "second");
    draw_info_overlay();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "second");
    EXPECT_TRUE(drawn[0].positioned);
    set_view_caption(1, "first");
    drawn.clear();
    draw_info_overlay();
    EXPECT_EQ(line(), "firstsecond");
    set_view_caption(0, nullptr);
    drawn.clear();
    draw_info_overlay();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(SpecialsGl, EachDrawerLeavesTheAttributeStackBalanced) {
    build_test_knot({{ring(10, 2, 0), true}});
    show_flags = 0xFFFFFFFFu & ~0x400000u;
    GLint before = 0, after = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &before);
    draw_info_overlay();  // as the knot zoo calls it, without the specials
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
    EXPECT_EQ(after, before);
    draw_specials();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- pixel classes ----

using graphics_test::Frame;
using graphics_test::draw_frame;

bool is_background(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
bool is_not_background(const unsigned char* p) { return !is_background(p); }
bool is_reddish(const unsigned char* p) { return p[0] > 200 && p[1] < 160 && p[2] < 160; }

struct SpecialsPixels : SpecialsGl {
    void SetUp() override {
        SpecialsGl::SetUp();
        if (IsSkipped()) return;
        specials_hooks = saved_hooks;  // the real text drawer
        params.background = 0xFF000000u;
        build_test_knot({});
        reset_line_style();
    }
};

TEST_F(SpecialsPixels, BackdropIsTheDefaultGradient) {
    show_flags = 0x800;
    Frame f = draw_frame();
    const unsigned char* low = f.at(3, 3);
    const unsigned char* high = f.at(3, f.h - 4);
    // 0xFF884422 below (red 0x22, green 0x44, blue 0x88), 0xFF330033 above.
    EXPECT_NEAR(low[0], 0x22, 8);
    EXPECT_NEAR(low[1], 0x44, 8);
    EXPECT_NEAR(low[2], 0x88, 8);
    EXPECT_NEAR(high[0], 0x33, 8);
    EXPECT_NEAR(high[1], 0x00, 8);
    EXPECT_NEAR(high[2], 0x33, 8);
    EXPECT_EQ(run_captured("backdrop ca #f00"), "");
    f = draw_frame();
    EXPECT_GT(f.at(2, 2)[0], 0xE0);
    EXPECT_LT(f.at(2, 2)[2], 0x30);
}

TEST_F(SpecialsPixels, AxesShowTheirColours) {
    show_flags = 0x2;
    Frame f = draw_frame();
    EXPECT_GT(f.count(is_reddish), 20);  // hue 0 at saturation 0.5: the x axis
    show_flags = 0;
    f = draw_frame();
    EXPECT_EQ(f.count(is_reddish), 0);
}

TEST_F(SpecialsPixels, GridLinesFollowTheGridParameters) {
    params.grmode = 1;
    params.grmajor = 4;
    params.grminor = 1;
    params.grsize = 3;
    show_flags = 0x4;
    int majors_only = draw_frame().count(is_not_background);
    EXPECT_GT(majors_only, 100);
    params.grminor = 4;
    int with_minors = draw_frame().count(is_not_background);
    EXPECT_GT(with_minors, majors_only + 100);
    params.grmajor = 0;
    params.grminor = 4;
    EXPECT_EQ(draw_frame().count(is_not_background), 0);  // no majors: no rectangular grid at all
    params.grmode = 2;
    params.grradials = 0;
    EXPECT_GT(draw_frame().count(is_not_background), 100);  // polar rings and one radial line
}

// The grab reads four bytes a pixel, so every texel of the grabbed texture is the frame's colour.
TEST_F(SpecialsPixels, ScreenGrabBecomesAnRgbaTexture) {
    params.background = 0xFF2060C0u;  // red 0xC0, green 0x60, blue 0x20
    show_flags = 0;
    draw_frame();
    double saved_scale = bgimage_scale;
    EXPECT_EQ(set_bgimage("*", "10", "64", 3), 1);
    ASSERT_NE(background_texture, 0u);
    std::vector<unsigned char> texels(64 * 64 * 4);
    glBindTexture(GL_TEXTURE_2D, background_texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (int i : {0, 1, 2, 63, 64 * 64 - 1}) {
        EXPECT_NEAR(texels[4 * i], 0xC0, 2) << i;
        EXPECT_NEAR(texels[4 * i + 1], 0x60, 2) << i;
        EXPECT_NEAR(texels[4 * i + 2], 0x20, 2) << i;
    }
    EXPECT_NEAR(background_corner_high.x - background_corner_low.x, 128.0, 1e-9);  // 1280 / 10
    // Shown as the bgimage element, the texture covers the view's centre.
    show_flags = 0x2000;
    params.background = 0xFF000000u;
    Frame f = draw_frame();
    EXPECT_NEAR(f.at(f.w / 2, f.h / 2)[0], 0xC0, 4);
    bgimage_scale = saved_scale;
}

}  // namespace
