// Arena portals drawn by the real control panel's display callback and the vpshow overlay drawn by
// the real view frame, both read back as pixels: the portal's rectangle, its page, its scale; the
// overlay's diagonal, edge distances, colours, widths, late objects and the grid.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/view_matrix.h"
#include "render/scene/draw_knot.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "render/scene/gl_state.h"
#include "render/tubes/tube_cache.h"
#include "render/scene/three_d_options.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/panel/panel.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/portals.h"
#include "ui/windows/viewport_objects.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pump;
using graphics_test::read_view_pixels;

// A flat red square from -1 to 1 in x and y: its size in the portal shows the arena's scale.
void red_square_scene() {
    glDisable(GL_LIGHTING);
    glColor3d(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3d(-1, -1, 0);
    glVertex3d(1, -1, 0);
    glVertex3d(1, 1, 0);
    glVertex3d(-1, 1, 0);
    glEnd();
}

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
    bool is(int x, int y, int r, int g, int b) const {
        const unsigned char* p = at(x, y);
        return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }
};

struct Portals : ::testing::Test {
    Parameters saved_params;
    Matrix4 saved_view;
    void (*saved_scene)() = nullptr;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::open_panel_once();
        saved_params = params;
        saved_view = view_matrix;
        saved_scene = scene_function;
        for (int i = 0; i < 16; i++) view_matrix.m[i] = i % 5 == 0;
        params.trx = params.try_ = params.trz = 0;
        params.background = 0x0000FF00;  // green: red in byte 0, green in byte 1
        scene_function = red_square_scene;
        portal_list.clear();
    }
    void TearDown() override {
        if (!display_ready()) return;
        portal_list.clear();
        params = saved_params;
        view_matrix = saved_view;
        scene_function = saved_scene;
    }
    // The panel drawn by its own display callback into the front buffer, read back.
    Image panel_image() {
        glutSetWindow(window_table[PANEL_WINDOW].id);
        glDrawBuffer(GL_FRONT);
        draw_control_panel();
        glutSetWindow(window_table[PANEL_WINDOW].id);
        glFinish();
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_FRONT);
        Image im;
        im.w = window_table[PANEL_WINDOW].width;
        im.h = window_table[PANEL_WINDOW].height;
        im.rgb.resize(static_cast<size_t>(im.w) * im.h * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, im.w, im.h, GL_RGB, GL_UNSIGNED_BYTE, im.rgb.data());
        select_view_window();
        return im;
    }
    // Red pixels along the middle row of the rectangle.
    static int red_run(const Image& im, const int r[4]) {
        int n = 0, y = r[1] + r[3] / 2;
        for (int x = r[0]; x < r[0] + r[2]; x++) n += im.is(x, y, 255, 0, 0);
        return n;
    }
};

TEST_F(Portals, DrawnInItsRectangleOnItsPageOnly) {
    Image plain = panel_image();
    add_portal("celtic", 1, current_panel_page + 0x100000, 80, 4, 75, 75);  // another page
    Image other = panel_image();
    EXPECT_EQ(other.rgb, plain.rgb) << "a portal of another page is not drawn";
    portal_list.clear();
    add_portal("celtic", 1, current_panel_page, 80, 4, 75, 75);
    Image drawn = panel_image();
    int r[4];
    portal_pixel_rectangle(portal_list[0], drawn.w, r);
    ASSERT_GT(r[2], 20);
    // Inside: the background's green at the corners, the red square at the centre.
    EXPECT_TRUE(drawn.is(r[0], r[1], 0, 255, 0));
    EXPECT_TRUE(drawn.is(r[0] + r[2] - 1, r[1] + r[3] - 1, 0, 255, 0));
    EXPECT_TRUE(drawn.is(r[0] + r[2] / 2, r[1] + r[3] / 2, 255, 0, 0));
    // Outside the rectangle the panel is as it was: the viewport and scissor came back.
    int changed_outside = 0;
    for (int y = 0; y < drawn.h; y++)
        for (int x = 0; x < drawn.w; x++) {
            bool inside = x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
            if (!inside && std::memcmp(drawn.at(x, y), plain.at(x, y), 3) != 0) changed_outside++;
        }
    EXPECT_EQ(changed_outside, 0);
    // portal init removes it: the panel is drawn as without portals.
    execute_command_line("portal init");
    EXPECT_TRUE(portal_list.empty());
    EXPECT_EQ(panel_image().rgb, plain.rgb);
}

// The camera sits 8 units away with a 60-degree field: the unit square's half-width is
// scale / (8 tan 30) of the portal's half-width.
TEST_F(Portals, FollowsTheViewScaleUntilAScaleIsSet) {
    add_portal("tcalc", 1, current_panel_page, 10, 10, 100, 100);
    int r[4];
    portal_pixel_rectangle(portal_list[0], window_table[PANEL_WINDOW].width, r);
    params.vscale = 1;
    int one = red_run(panel_image(), r);
    EXPECT_NEAR(one, r[2] / (8 * std::tan(M_PI / 6)), 2.5);
    params.vscale = 2;
    int two = red_run(panel_image(), r);
    EXPECT_NEAR(two, 2 * one, 2.5) << "a portal that follows the view scale zooms with it";
    setPortal_vscale("tcalc", 0.5);
    params.vscale = 3;
    EXPECT_NEAR(red_run(panel_image(), r), one / 2.0, 2.5) << "after setPortal_vscale it keeps its own scale";
    CaptureOutput out;
    setPortal_vscale("nosuch", 2);
    EXPECT_NE(out.take().find("no portal named `nosuch'"), std::string::npos);
}

// The panel has a GL context of its own: a smooth tube the view keeps in buffer objects of its
// context is drawn in the portal too, and no buffer of the view's is used there.
TEST_F(Portals, ShowTheSmoothTubeTheViewKeepsInItsBuffers) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 60; i++) {
        double t = 2 * M_PI * i / 60;
        pts.push_back({0.3 * (std::sin(t) + 2 * std::sin(2 * t)), 0.3 * (std::cos(t) - 2 * std::cos(2 * t)),
                       -0.3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
    int saved_mode = knot_drawing_mode;
    knot_drawing_mode = 1;
    params.sradius = 0.15;
    scene_function = draw_knot;
    select_view_window();
    for (int frame = 0; frame < 3; frame++) draw_view_window();  // streamed, then drawn again from its buffers
    add_portal("celtic", 1, current_panel_page, 80, 4, 75, 75);
    Image drawn = panel_image();
    int r[4];
    portal_pixel_rectangle(portal_list[0], drawn.w, r);
    glutSetWindow(window_table[PANEL_WINDOW].id);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    select_view_window();
    tube_cache_enabled = 0;  // every face afresh
    Image faces = panel_image();
    tube_cache_enabled = 1;
    int tube = 0, differ = 0;
    for (int y = r[1]; y < r[1] + r[3]; y++)
        for (int x = r[0]; x < r[0] + r[2]; x++) {
            tube += !faces.is(x, y, 0, 255, 0);
            differ += std::memcmp(drawn.at(x, y), faces.at(x, y), 3) != 0;
        }
    EXPECT_GT(tube, 50);
    EXPECT_EQ(differ, 0);
    knot_drawing_mode = saved_mode;
}

TEST_F(Portals, SetAcceptsOnlyAnOpenWindowOfTheRegistry) {
    CaptureOutput out;
    execute_command_line("portal set 4711");
    EXPECT_NE(out.take().find("no open window with id 4711"), std::string::npos);
    execute_formatted_command("portal set %d", window_table[PANEL_WINDOW].id);
    EXPECT_EQ(out.take().find("no open window"), std::string::npos);
    EXPECT_EQ(glutGetWindow(), window_table[VIEW_WINDOW].id) << "the view window is current again";
}

struct Overlay : ::testing::Test {
    Parameters saved_params;
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        select_view_window();
        saved_params = params;
        execute_command_line("delete all");
        params.background = 0;
        execute_command_line("vpshow draw");
    }
    void TearDown() override {
        if (!display_ready()) return;
        execute_command_line("vpshow draw");
        execute_command_line("vpshow none");
        params = saved_params;
    }
    // One frame drawn single-buffered, so the read-back sees exactly what it drew.
    Image frame() {
        pump();
        set_double_buffering(0);
        draw_view_window();
        Image im;
        im.rgb = read_view_pixels(&im.w, &im.h);
        set_double_buffering(1);
        return im;
    }
    // Lit (not background black) anywhere within d pixels of (x, y).
    static bool lit_near(const Image& im, int x, int y, int d = 1) {
        for (int j = y - d; j <= y + d; j++)
            for (int i = x - d; i <= x + d; i++)
                if (i >= 0 && j >= 0 && i < im.w && j < im.h) {
                    const unsigned char* p = im.at(i, j);
                    if (p[0] + p[1] + p[2] > 60) return true;
                }
        return false;
    }
    static int lit_count(const Image& im) {
        int n = 0;
        for (size_t i = 0; i < im.rgb.size(); i += 3) n += im.rgb[i] + im.rgb[i + 1] + im.rgb[i + 2] > 60;
        return n;
    }
};

TEST_F(Overlay, PercentCoordinatesDrawTheWindowDiagonal) {
    execute_command_line("vpshow moveto p0 p0");
    execute_command_line("vpshow lineto p100 p100");
    Image im = frame();
    ASSERT_EQ(im.w, window_table[VIEW_WINDOW].viewport_width);
    for (double t : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        int x = static_cast<int>(t * im.w), y = static_cast<int>(t * im.h);
        EXPECT_TRUE(lit_near(im, x, y)) << t;
        EXPECT_TRUE(im.is(x, y, 255, 255, 255) || lit_near(im, x, y)) << "white by default";
    }
    EXPECT_FALSE(lit_near(im, im.w / 4, 3 * im.h / 4, 3)) << "nothing off the diagonal";
    execute_command_line("vpshow none");
    EXPECT_EQ(lit_count(frame()), 0) << "mode none hides the list";
}

TEST_F(Overlay, PixelDistancesFromTheEdgesColoursAndWidths) {
    execute_command_line("vpshow colour 0 0 1");
    execute_command_line("vpshow moveto p50 p50");
    execute_command_line("vpshow lineto <10 >10");  // 10 pixels in from the left, 10 below the top
    Image im = frame();
    EXPECT_TRUE(lit_near(im, 11, im.h - 11));
    EXPECT_FALSE(lit_near(im, 5, im.h - 5, 2)) << "the line ends 10 pixels from the corner";
    bool blue = false;
    for (int d = -2; d <= 2 && !blue; d++) {
        int x = (im.w / 2 + 10) / 2 + d, y = (im.h / 2 + im.h - 10) / 2;
        blue = im.is(x, y, 0, 0, 255);
    }
    EXPECT_TRUE(blue) << "the colour object colours the lines after it";
    // A width object thickens the next lines; a horizontal line through the middle.
    execute_command_line("vpshow draw");
    execute_command_line("vpshow colour rgb:1/0/0");
    execute_command_line("vpshow width 7");
    execute_command_line("vpshow moveto p10 p50");
    execute_command_line("vpshow lineto p90 p50");
    im = frame();
    int thick = 0;
    for (int y = im.h / 2 - 8; y <= im.h / 2 + 8; y++) thick += im.is(im.w / 2, y, 255, 0, 0);
    EXPECT_GE(thick, 6);
    EXPECT_LE(thick, 8);
}

TEST_F(Overlay, ObjectsAddedAfterADrawingAreLaidOutBeforeTheyAreDrawn) {
    execute_command_line("vpshow moveto p0 p50");
    execute_command_line("vpshow lineto p50 p50");
    Image first = frame();
    EXPECT_TRUE(lit_near(first, first.w / 4, first.h / 2));
    EXPECT_FALSE(lit_near(first, 3 * first.w / 4, first.h / 2, 2));
    execute_command_line("vpshow lineto p100 p50");
    Image second = frame();
    EXPECT_TRUE(lit_near(second, 3 * second.w / 4, second.h / 2)) << "the late line-to is drawn where it belongs";
}

// A resized window lays the same texts out again: p75 stays at three quarters across, also from a
// window that already had the new width or the new height.
TEST_F(Overlay, PositionsFollowAResizedWindow) {
    execute_command_line("vpshow moveto p50 p50");
    execute_command_line("vpshow lineto p75 p50");
    const int w0 = window_table[VIEW_WINDOW].width, h0 = window_table[VIEW_WINDOW].height;
    // A busy display server can take its time over a resize; one that arrives during a later
    // read-back would change the window under it. The wait ends only when the reshape has given
    // both sides: a window that had one of them already is not resized yet.
    auto resize = [](int w, int h) {
        select_view_window();
        glutReshapeWindow(w, h);
        const WindowRecord& v = window_table[VIEW_WINDOW];
        auto done = [&] { return v.width == w && v.height == h && v.viewport_width == w && v.viewport_height == h; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) pump();
        return done();
    };
    const int starts[][2] = {{w0, h0}, {600, 480}, {720, 400}};
    bool resized = true;
    for (const auto& start : starts) {
        if (!(resized = resize(start[0], start[1]))) break;
        Image before = frame();
        EXPECT_TRUE(lit_near(before, 3 * before.w / 4 - 2, before.h / 2)) << start[0] << "x" << start[1];
        EXPECT_FALSE(lit_near(before, 3 * before.w / 4 + 6, before.h / 2, 2)) << start[0] << "x" << start[1];
        if (!(resized = resize(600, 400))) break;
        const bool reshaped = window_table[VIEW_WINDOW].height == 400;
        EXPECT_TRUE(reshaped) << "read back before the reshape, from " << start[0] << "x" << start[1];
        if (!reshaped) break;
        Image after = frame();
        EXPECT_TRUE(lit_near(after, 448, 200)) << start[0] << "x" << start[1];
        EXPECT_FALSE(lit_near(after, 456, 200, 2)) << "the line ends at 75 % of the new width, from " << start[0]
                                                   << "x" << start[1];
    }
    const bool restored = resize(w0, h0);
    if (!resized) GTEST_SKIP() << "the display did not resize the window";
    EXPECT_TRUE(restored) << "the window went back to its size";
}

TEST_F(Overlay, GridModeDrawsTheGridCentred) {
    EXPECT_EQ(lit_count(frame()), 0);
    unsigned int saved_major = grid_major_colour, saved_minor = grid_minor_colour;
    grid_major_colour = grid_minor_colour = 0xffffffff;
    execute_command_line("vpshow grid");
    Image im = frame();
    EXPECT_GT(lit_count(im), 100);
    EXPECT_TRUE(lit_near(im, im.w / 2, im.h / 2, 2)) << "the grid's centre lines cross the window's centre";
    grid_major_colour = saved_major, grid_minor_colour = saved_minor;
}

}  // namespace
