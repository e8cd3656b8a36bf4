// The anaglyph frame and the software accumulation buffer under a real GL context, read back as
// pixels: each eye's colour channels, the mask after the frame, and the fading trail's values.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/view_matrix.h"
#include "render/stereo/accumulation.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "render/scene/gl_state.h"
#include "render/stereo/stereo.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/camera/camera.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

std::string run(const char* line) { return run_captured(line); }

// Installed as scene_function, this leaves the cleared background as the frame's whole picture, so
// a pixel's expected value can be worked out by hand.
void draw_nothing() {}

// One frame drawn single-buffered, so the front buffer holds it.
std::vector<unsigned char> draw_frame(int* w, int* h) {
    pump();
    set_double_buffering(0);
    draw_view_window();
    std::vector<unsigned char> rgb = read_view_pixels(w, h);
    // Double buffering goes back on only after the readback, because the pixels have to be read
    // while the frame is in the front buffer.
    set_double_buffering(1);
    return rgb;
}

struct StereoGl : ::testing::Test {
    unsigned int saved_background = 0;
    void (*saved_scene)() = nullptr;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        // A redisplay an earlier test asked for is drawn now: drawn inside a test's first pump, it
        // would be an extra frame of the trail.
        pump();
        saved_background = params.background;
        saved_scene = scene_function;
    }
    void TearDown() override {
        if (!display_ready()) return;
        run("anag off");
        run("accb off");
        run("accb decay 1");
        run("accb accum 1");
        params.background = saved_background;
        scene_function = saved_scene;
        select_view_window();
        int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
        // A side-by-side frame leaves the viewport on the right eye's half and records half the
        // width: the whole window goes back, also after a failed assertion.
        split_window = 0;
        view_window_reshape(w, h);
        set_eye_geometry(w, h);
        // An eye's frustum drawn without the stereo command keeps that eye's camera: the plain
        // camera goes back as leaving stereo puts it back.
        if (stereo_eye_hooks.restore_camera) stereo_eye_hooks.restore_camera();
    }
};

// A ring of beads in depth in front of and behind the screen plane, so the eyes disagree.
void build_deep_ring(double radius = 6) {
    std::vector<Vec3> ring;
    for (int i = 0; i < 60; i++) {
        double a = 2 * M_PI * i / 60;
        // Depth follows height: at the top of the ring (i = 15) the default radius 6 gives y = 6,
        // z = 8, and radius 1.5 gives y = 1.5, z = 2.
        ring.push_back({radius * std::cos(a), radius * std::sin(a), radius * 4 / 3 * std::sin(a)});
    }
    build_test_knot({{ring, true}});
}

TEST_F(StereoGl, AnaglyphFrameSplitsTheChannelsBetweenTheEyesAndReopensTheMask) {
    build_deep_ring();
    params.background = 0xFF000000u;  // black
    run("anag on");
    ASSERT_EQ(anaglyph_mode, 1);
    int w, h;
    std::vector<unsigned char> rgb = draw_frame(&w, &h);
    int left_only = 0, right_only = 0, lit = 0, g_ne_b = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = pixel_at(rgb, w, x, y);
            if (p[1] != p[2]) g_ne_b++;
            // Blue needs no test of its own here, as g_ne_b checks that it equals green.
            if (p[0] || p[1]) lit++;
            if (p[0] > 0 && p[1] == 0) left_only++;
            if (p[0] == 0 && p[1] > 0) right_only++;
        }
    EXPECT_EQ(g_ne_b, 0) << "the right eye writes green and blue together";
    EXPECT_GT(lit, 100);
    EXPECT_GT(left_only, 20) << "pixels seen by the left (red) eye alone";
    EXPECT_GT(right_only, 20) << "pixels seen by the right (cyan) eye alone";
    // A channel left masked would stay unwritten in later clears and draws, so all four must be
    // open again.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (GLboolean m : mask) EXPECT_TRUE(m);
    EXPECT_EQ(frustum_kind, 2);
    // Off again, the plain frame gets its own camera back instead of the last eye's frustum.
    run("anag off");
    EXPECT_NE(frustum_kind, 2);
}

TEST_F(StereoGl, SoftwareTrailOnStaticRedReads128Then191Then223) {
    scene_function = draw_nothing;
    params.background = 0xFF0000FFu;  // red in the lowest byte
    run("accb software");
    run("accb decay 0.5");
    run("accb accum 0.5");
    run("accb on");
    // With decay and accum both 0.5, a frame halves the held value and adds half of 255: 127.5,
    // then 63.75 + 127.5 = 191.25, then 95.625 + 127.5 = 223.125, which round to these numbers.
    const int expected[3] = {128, 191, 223};
    for (int frame = 0; frame < 3; frame++) {
        int w, h;
        std::vector<unsigned char> rgb = draw_frame(&w, &h);
        const unsigned char* p = pixel_at(rgb, w, w / 2, h / 2);
        EXPECT_EQ(p[0], expected[frame]) << "frame " << frame + 1;
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
    }
    // Switching on again restarts the trail from black.
    run("accb on");
    int w, h;
    std::vector<unsigned char> rgb = draw_frame(&w, &h);
    // A trail that had carried on would read about 239 in this fourth frame; 128 is the
    // first-frame value again.
    EXPECT_EQ(pixel_at(rgb, w, 5, 5)[0], 128);
}

TEST_F(StereoGl, SideBySideDrawsOneEyeInEachHalfOfTheWindow) {
    build_deep_ring(1.5);
    params.background = 0xFF000000u;
    int full = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    split_window = 1;
    set_eye_geometry(full, h);
    pump();
    set_double_buffering(0);
    draw_view_window();
    EXPECT_EQ(window_table[VIEW_WINDOW].width, full / 2);
    window_table[VIEW_WINDOW].width = full;
    int w, hh;
    std::vector<unsigned char> rgb = read_view_pixels(&w, &hh);
    set_double_buffering(1);
    int left = 0, right = 0, middle_column = 0;
    for (int y = 0; y < hh; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char* p = pixel_at(rgb, w, x, y);
            if (!(p[0] || p[1] || p[2])) continue;
            (x < w / 2 ? left : right)++;
            if (x == w / 2 - 1 || x == w / 2) middle_column++;
        }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
    // Each half holds the whole small ring: nothing reaches the seam.
    EXPECT_EQ(middle_column, 0);
    EXPECT_NEAR(static_cast<double>(left) / right, 1.0, 0.2);
}

TEST_F(StereoGl, StereoFrustumIsRecordedAndMirroredBetweenTheEyes) {
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    set_eye_geometry(w, h);
    double left[4], right[4];
    stereo_frustum_planes(0, left);
    stereo_frustum_planes(1, right);
    // Entries 0 and 1 are the left and right planes. Mirrored eyes swap them with the sign
    // changed, so planes at -3 and 5 for one eye mean -5 and 3 for the other.
    EXPECT_NEAR(left[0], -right[1], 1e-12);
    EXPECT_NEAR(left[1], -right[0], 1e-12);
    stereo_set_frustum(1);
    EXPECT_EQ(stereo_captured, 1);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // glFrustum's (0, 0) entry is 2 n / (right - left).
    EXPECT_NEAR(projection[0], 2 * stereo_near / (right[1] - right[0]), 1e-6);  // GL keeps floats
    // Later drawing then starts with the modelview matrix current, whichever mode
    // stereo_set_frustum ended in.
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace
