// Display state under a display (Xvfb in CI): the light table and its command texts, two-sided
// lighting from the preferences file, the glop polygon modes, fog on and off, the buffers cleared
// per frame, and filled regions with more crossings than the old fixed vertex pool held.
// Without a display every test is skipped.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/display_commands.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_knot.h"
#include "render/lighting/fog.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "render/scene/gl_state.h"
#include "render/scene/knot_geometry.h"
#include "render/lighting/lights.h"
#include "render/scene/render_modes.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/windows/windows.h"
#include "tests/scratch_folder.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

std::string run(const char* line) { return run_captured(line); }

using graphics_test::Frame;
using graphics_test::draw_frame;

// A square of side 6 about the origin in the z = 0 plane, facing the viewer, unlit and white.
void white_square() {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3d(-3, -3, 0);
    glVertex3d(3, -3, 0);
    glVertex3d(3, 3, 0);
    glVertex3d(-3, 3, 0);
    glEnd();
    glPopAttrib();
}

// The same square seen from its back (wound clockwise), lit, its normal pointing away from the
// viewer and the light: one-sided lighting leaves it dark, two-sided lighting turns the normal.
void back_facing_lit_square() {
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    const GLfloat white[] = {1, 1, 1, 1}, black[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glNormal3d(0, 0, -1);
    glBegin(GL_QUADS);
    glVertex3d(-3, -3, 0);
    glVertex3d(-3, 3, 0);
    glVertex3d(3, 3, 0);
    glVertex3d(3, -3, 0);
    glEnd();
    glPopAttrib();
}

void nothing() {}

struct DisplayGl : ::testing::Test {
    Parameters saved;
    int saved_mode = 0;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        saved = params;
        saved_mode = knot_drawing_mode;
        params.background = 0x00000000;  // black
        set_draw_method("normal");
        build_test_knot({});
    }
    void TearDown() override {
        if (!display_ready()) return;
        scene_function = draw_knot;
        run("glop reset");
        run("fog off");
        set_clear_buffers("zf");
        run("light reset");
        params = saved;
        knot_drawing_mode = saved_mode;
    }
};

TEST_F(DisplayGl, TheLightTableAndItsCommandTexts) {
    run("light reset");
    GLint max_lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
    EXPECT_EQ(light_count(), max_lights);
    const char* light0 =
        "light define 0 % currently on\n"
        "light ambient 0.00 0.00 0.00 1.00  % R G B A\n"
        "light colour 1.00 1.00 1.00 1.00  % R G B A\n"
        "light specular 1.00 1.00 1.00 1.00  % R G B A\n"
        "light position 0.00 0.00 1.00 0.00  % x y z w\n";
    EXPECT_EQ(run("light"), light0);
    EXPECT_EQ(run("light info"), std::string("light off all\n") + light0 + "light on 0\n");
    struct {
        const char* line;
        const char* output;
    } rows[] = {
        {"light define 8", " *** Out of range error for parameter.\n"},
        {"light on 9", max_lights == 8 ? " *** Odious value of 9 for parameter (should be from 0 to 7)\n" : ""},
        {"light spotlight", " *** Not implemented yet.\n"},
        {"light attenuation 1", " *** Not implemented yet.\n"},
        {"light xyz", ""},
        {"light bind 1", " *** wrong number (2) of parameters\n"},
        {"light bind", ""},
        {"light model local", "Lighting model set to local viewer.\n"},
        {"light model i", "Lighting model set to infinite viewer.\n"},
        {"light model sideways", "Unknown option: `sideways' (choose from: local infinite twosided onesided)\n"},
    };
    for (const auto& r : rows) EXPECT_EQ(run(r.line), r.output) << r.line;

    run("light position 1 2 3");
    EXPECT_FLOAT_EQ(light_record(0)->position[3], 1.0f);
    run("light position 1 2 3 0");
    EXPECT_FLOAT_EQ(light_record(0)->position[3], 0.0f);
    GLfloat gl_position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, gl_position);
    EXPECT_FLOAT_EQ(gl_position[3], 0.0f);  // a light that is on is loaded again

    run("light brighten 0.5");
    EXPECT_FLOAT_EQ(light_record(0)->diffuse[0], 1.0f);
    run("light colour 0.2 0.4 0.9 1");
    run("light unsat");
    EXPECT_FLOAT_EQ(light_record(0)->diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(light_record(0)->diffuse[2], 0.5f);
    run("light hcolour 240 1 1");
    EXPECT_FLOAT_EQ(light_record(0)->diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(light_record(0)->diffuse[0], 0.0f);

    // Light 2 on and off; the second off finds it off and does not mark the view.
    run("light define 2");
    run("light on");
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    run("light off");
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    params.dirty = 0;
    run("light off");
    EXPECT_EQ(params.dirty, 0);
    run("light on all");
    for (int i = 0; i < light_count(); i++) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
    run("light unbind all");
    for (int i = 0; i < light_count(); i++) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
    run("light bind 0 3");
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    // The reset puts every light back to its default, only light 0 on; the current light stays.
    run("light reset");
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(current_light, 2);
    run("light define 0");
}

TEST_F(DisplayGl, TwoSidedLightingComesFromThePreferencesFile) {
    // The colour names looked up in the scratch folder (none) are forgotten when it ends.
    const gl_test::ResourceFolderKept put_back;
    ScratchFolder folder("lighting");
    ASSERT_FALSE(folder.path().empty());
    resource_dir = folder.path();
    scene_function = back_facing_lit_square;
    auto start_with = [&](const char* text) {
        if (text) std::ofstream(twosided_preference_path()) << text;
        else std::remove(twosided_preference_path().c_str());
        forget_lighting_preferences();
        init_lights();
        GLint two = -1;
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two);
        Frame f = draw_frame();
        return std::make_pair(two, static_cast<int>(f.centre()[0]));
    };
    auto on = start_with("1\n");
    EXPECT_EQ(on.first, GL_TRUE);
    EXPECT_GT(on.second, 150);
    for (const char* text : {"0\n", "two", static_cast<const char*>(nullptr)}) {
        auto off = start_with(text);
        EXPECT_EQ(off.first, GL_FALSE) << (text ? text : "(no file)");
        EXPECT_LT(off.second, 40) << (text ? text : "(no file)");
    }
    // The file is read only at the first start: a later one keeps what was read.
    std::ofstream(twosided_preference_path()) << "1\n";
    init_lights();
    GLint two = -1;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two);
    EXPECT_EQ(two, GL_FALSE);
    // The command switches it all the same.
    EXPECT_EQ(run("light model t"), "Lighting model set to twosided.\n");
    EXPECT_GT(draw_frame().centre()[0], 150);
    EXPECT_EQ(run("light model o"), "Lighting model set to onesided.\n");
    std::remove(twosided_preference_path().c_str());
}

TEST_F(DisplayGl, PolygonModesFillOutlineAndDot) {
    scene_function = white_square;
    struct {
        const char* line;
        bool centre_white;
    } rows[] = {{"glop p l", false}, {"glop r", true}, {"glop polygonmode point", false},
                {"glop polygonmode fill", true}, {"glop polygonmode l", false}, {"glop poly x", false}};
    for (const auto& r : rows) {
        run(r.line);
        Frame f = draw_frame();
        const unsigned char* p = f.centre();
        if (r.centre_white) {
            EXPECT_GT(p[1], 240) << r.line;
        } else {
            EXPECT_LT(p[1], 15) << r.line;
        }
    }
    EXPECT_EQ(run("glop what"),
              " *** Unknown option, choose from: polygonmode  shademodel  backface\nsilhouette  tess  reset\n");
    run("glop shademodel flat");
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    run("glop backface 1");
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    run("glop reset");
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
    run("glop backface 0");
}

TEST_F(DisplayGl, FogTakesItsDefaultsThenColoursTheScene) {
    forget_fog_settings();
    glClearColor(0, 0, 0, 1);
    EXPECT_EQ(run("fog"),
              "density = 0.200000, start = 7.000000, end = 10.000000\n"
              "colour = (0.000000, 0.000000, 0.000000, 1.000000), mode = linear\n"
              "fog is currently disabled\n");
    scene_function = white_square;
    EXPECT_GT(draw_frame().centre()[1], 240);
    // Everything beyond one unit from the eye is all fog.
    run("fog range 0 1");
    run("fog c 1 0 0 1");
    run("fog on");
    Frame fogged = draw_frame();
    const unsigned char* p = fogged.centre();
    EXPECT_GT(p[0], 240);
    EXPECT_LT(p[1], 15);
    run("fog mode exp2");
    run("fog d 50");
    Frame dense = draw_frame();
    p = dense.centre();
    EXPECT_GT(p[0], 240);
    EXPECT_LT(p[1], 15);
    EXPECT_EQ(run("fog mode cubic"), " *** unknown option `cubic', choose from (linear, exp, exp2)\n");
    EXPECT_EQ(run("fog xyz"), " *** unknown option `xyz'\n");
    std::string listing = run("fog");
    EXPECT_NE(listing.find("density = 50.000000, start = 0.000000, end = 1.000000\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("mode = exp2\nfog is currently enabled\n"), std::string::npos) << listing;
    run("fog off");
    EXPECT_GT(draw_frame().centre()[1], 240);
    run("fog mode linear");
}

TEST_F(DisplayGl, ClearLettersChooseWhatEachFrameClears) {
    scene_function = white_square;
    draw_frame();
    scene_function = nothing;
    // Depth only: the last picture stays; "t" adds a full clear after each view drag.
    EXPECT_EQ(run("clrfun zt"), "");
    EXPECT_EQ(clear_buffer_mask(), static_cast<unsigned>(GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(clear_on_view_drag, 1);
    EXPECT_EQ(run("clrfun"), "Clearing these buffers: depth buffer\n");
    EXPECT_GT(draw_frame().centre()[1], 240);
    clear_next_frame = clear_on_view_drag;  // what a drag of the view does
    EXPECT_LT(draw_frame().centre()[1], 15);
    // A number: 1 depth only; an unknown number keeps the mask.
    run("clrfun 1");
    run("clrfun 7");
    EXPECT_EQ(clear_buffer_mask(), static_cast<unsigned>(GL_DEPTH_BUFFER_BIT));
    // An unknown letter stops the word: the mask stays, the flags read so far show.
    run("clrfun zf");
    EXPECT_EQ(run("clrfun cx"), " *** Unknown option.\n");
    EXPECT_EQ(clear_buffer_mask(), static_cast<unsigned>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(run("clrfun"), "Clearing these buffers: colour buffer  \n");
    run("clrf n");
    EXPECT_EQ(clear_buffer_mask(), 0u);
    run("clrfun 0");
    EXPECT_EQ(run("clrfun"), "Clearing these buffers: colour buffer  depth buffer\n");
}

TEST_F(DisplayGl, GlowingDisplayRunsItsGlState) {
    run("dfunc glowing 3");
    EXPECT_EQ(display_mode, 1);
    EXPECT_EQ(glow_passes, 3);
    EXPECT_EQ(params.background, 0u);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint s = 0, d = 0;
    glGetIntegerv(GL_BLEND_SRC, &s);
    glGetIntegerv(GL_BLEND_DST, &d);
    EXPECT_EQ(s, GL_ONE);
    EXPECT_EQ(d, GL_ONE);
    run("dfunc normal");
    EXPECT_EQ(display_function, draw_view_window);
    set_blending_functions("off", "", 1);
    set_depth_test(1);
    set_backface_culling(0);
}

// A star polygon {n/3} crosses itself 2n times: with n = 1001 the tessellator makes over 2000
// vertices in one polygon, where the old pool of 1022 reused addresses GLU still held.
TEST_F(DisplayGl, FilledRegionsKeepEveryCrossingVertex) {
    const int n = 1001;
    std::vector<Vec3> star;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * 3.0 * i / n;
        star.push_back({6 * std::cos(t), 6 * std::sin(t), 0});
    }
    build_test_knot({{star, true}});
    run("tess reset");
    run("tess colour rgb:1/1/1");
    tess_offset = {0, 0, 0};
    scene_function = draw_eofill_polygon;
    Frame f = draw_frame();
    EXPECT_GE(filled_region_combined_vertices(), static_cast<size_t>(2 * n));
    // Odd winding: the middle of a {n/3} star is covered three times, so it is filled.
    EXPECT_GT(f.centre()[1], 240);
    run("tess rule 4");  // abs >= 2: also filled at winding 3
    EXPECT_GT(draw_frame().centre()[1], 240);
    run("tess reset");
    build_test_knot({});
}

}  // namespace
