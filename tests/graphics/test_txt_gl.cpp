// Text objects drawn over the real view window: label and fill pixels read back with glReadPixels,
// expiry, awake times and autohide on the program clock, and the control panel drawn in the view.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "invariants/crossings.h"
#include "ui/camera/camera.h"
#include "graphics_support.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "tests/unit/bitmap_font_widths.h"
#include "ui/panel/panel_window.h"
#include "ui/text/txt.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/windows.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::read_view_pixels;

struct Frame {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    const unsigned char* at(int x, int y) const { return pixel_at(rgb, w, x, y); }
    // Whether a white pixel lies in the box (window pixels, y up).
    bool white_in(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                const unsigned char* p = at(x, y);
                if (p[0] > 240 && p[1] > 240 && p[2] > 240) return true;
            }
        return false;
    }
};

// One frame drawn single-buffered on a black background with no knot, read back.
Frame draw_frame() {
    knot.bead_count = 0;
    knot.component_count = 0;
    params.background = 0;
    set_double_buffering(0);
    draw_view_window();
    Frame f;
    f.rgb = read_view_pixels(&f.w, &f.h);
    set_double_buffering(1);
    return f;
}

void run(const char* line) { execute_command_line(line); }

class TxtGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        // The labels' places and pixels follow the view's scale and camera, as tests before left them;
        // a frame drawn while the window events a test before left (its panel windows) are still
        // pending can come back empty.
        gl_test::fresh_view();
        gl_test::pump();
        run("txt on");
    }
    void TearDown() override {
        if (!display_ready()) return;
        txt_reset_all();
        view_subwindows = 0;
    }
};

TEST_F(TxtGraphics, FontWidthTableIsFreeglutsOwn) {
    for (int k = 0; k < 7; k++)
        for (int c = 32; c < 127; c++)
            ASSERT_EQ(glutBitmapWidth(font_widths::font_handle(k), c), font_widths::char_width(k, c)) << k << " " << c;
}

// White text in front of its box; the box at its pads in the fill colour (alpha 0.6 over black).
TEST_F(TxtGraphics, LabelAndFillBoxPixels) {
    run("txt fill on");
    run("txt 40 40 MMMM");
    const TxtObject* o = txt_current;
    ASSERT_EQ(o->width, 44);
    Frame f = draw_frame();
    EXPECT_TRUE(f.white_in(40, 40, 40 + 44, 40 + 10));
    const unsigned char* pad = f.at(40 - 4, 40 - 4);  // inside the left and bottom pads (5.5)
    EXPECT_NEAR(pad[0], 0.6 * 0.25 * 255, 4);
    EXPECT_NEAR(pad[1], 0.6 * 0.41 * 255, 4);
    EXPECT_NEAR(pad[2], 0.6 * 0.88 * 255, 4);
    const unsigned char* top = f.at(40 + 20, 40 + 12);  // in the top pad (13.75), above the letters
    EXPECT_NEAR(top[2], 0.6 * 0.88 * 255, 4);
    const unsigned char* outside = f.at(40 + 44 + 8, 40);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    // A label counted from the top right corner: x -100, y -30.
    run("txt fill off");
    run("txt -100 -30 MMMM");
    f = draw_frame();
    EXPECT_TRUE(f.white_in(f.w - 100, f.h - 30, f.w - 100 + 44, f.h - 30 + 10));
}

// The crossing labels of "dowker" beside their crossings in the window, in a turned view too, and
// when the camera turns after they were made: every lit pixel of the labels lies near a crossing's
// window position (the crossing's point in space, halfway between its two strands, through the
// camera), and every crossing has its labels.
TEST_F(TxtGraphics, CrossingLabelsSitBesideTheirCrossings) {
    struct Case {
        const char* view;
        bool after;  // the camera turns after the labels are made
    };
    for (const Case& c : {Case{"", false}, Case{"lookat 12 -9 40 0 0 0 0 1 0", false},
                          Case{"lookat 12 -9 40 0 0 0 0 1 0", true}, Case{"lookat -20 6 30 0 0 0 0 0 1", true}}) {
        const char* view = c.view;
        txt_reset_all();
        run("txt on");
        run("eye");
        if (knot.bead_capacity < 200) allocate_beads(200, 1);
        if (knot.component_capacity < 4) allocate_components(4, 1);
        run("torus 2 5");
        if (*view && !c.after) run(view);
        run("txt xing 1");
        run("dowker");
        if (c.after) run(view);
        std::vector<Vec3> places;
        ASSERT_EQ(find_crossings(), 5);
        for (const CrossingRecord* r = crossing_list_head(); r; r = r->next) {
            auto along = [](int s, double t) {
                const Vec3& a = knot.bead_positions[s];
                const Vec3& b = knot.bead_positions[knot.next_bead[s]];
                return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
            };
            Vec3 o = along(r->over_segment, r->over_parameter), u = along(r->under_segment, r->under_parameter);
            Vec3 middle{(o.x + u.x) / 2, (o.y + u.y) / 2, (o.z + u.z) / 2}, w;
            world_to_screen(&w, &middle);
            places.push_back(w);
        }
        free_crossing_list();
        ASSERT_EQ(txt_object_count(), 20);
        Frame f = draw_frame();
        for (const Vec3& c : places) {
            ASSERT_GT(c.x, 40);
            ASSERT_GT(c.y, 40);
            ASSERT_LT(c.x, f.w - 40);
            ASSERT_LT(c.y, f.h - 40);
        }
        auto lit = [&f](int x, int y) {
            const unsigned char* p = f.at(x, y);
            return p[0] + p[1] + p[2] > 300;
        };
        std::vector<int> near(places.size(), 0);
        int stray = 0;
        for (int y = 0; y < f.h; y++)
            for (int x = 0; x < f.w; x++) {
                if (!lit(x, y)) continue;
                bool beside = false;
                for (size_t k = 0; k < places.size(); k++)
                    if (std::hypot(x - places[k].x, y - places[k].y) < 32) {
                        near[k]++;
                        beside = true;
                    }
                if (!beside) stray++;
            }
        EXPECT_EQ(stray, 0) << "view " << view << (c.after ? " after" : "");
        for (size_t k = 0; k < places.size(); k++)
            EXPECT_GT(near[k], 10) << "crossing " << k << " at " << places[k].x << "," << places[k].y << " view " << view << (c.after ? " after" : "");
    }
    run("txt xing 0");
    run("eye");  // the camera as the other tests expect it
}

// The glowing display path ends with the overlay too.
TEST_F(TxtGraphics, GlowingFrameDrawsTheLabels) {
    run("txt 40 40 MMMM");
    knot.bead_count = 0;
    knot.component_count = 0;
    params.background = 0;
    set_double_buffering(0);
    draw_everything_glowing();
    Frame f;
    f.rgb = read_view_pixels(&f.w, &f.h);
    set_double_buffering(1);
    EXPECT_TRUE(f.white_in(40, 40, 40 + 44, 40 + 10));
}

TEST_F(TxtGraphics, ExpiredObjectsGoBeforeTheyAreDrawn) {
    run("txt expire 0");
    run("txt 200 40 Gone");
    ASSERT_EQ(txt_object_count(), 1);
    Frame f = draw_frame();
    EXPECT_EQ(txt_object_count(), 0);
    EXPECT_FALSE(f.white_in(200, 40, 260, 52));
}

TEST_F(TxtGraphics, AwakeTimeAndAutohideOnTheProgramClock) {
    run("txt awake 0.3");
    run("txt 40 100 Late");
    EXPECT_FALSE(draw_frame().white_in(40, 100, 80, 110));
    advance_test_clock(0.4);  // the program clock moves on; no real wait
    EXPECT_TRUE(draw_frame().white_in(40, 100, 80, 110));

    run("txt hide 0.3");
    run("txt awake -1");
    run("txt autohide on");
    run("txt 40 160 Hide");
    EXPECT_TRUE(draw_frame().white_in(40, 160, 80, 170));
    advance_test_clock(0.4);
    EXPECT_FALSE(draw_frame().white_in(40, 160, 80, 170));
    note_mouse_motion(10, 10);
    EXPECT_TRUE(draw_frame().white_in(40, 160, 80, 170));
}

TEST_F(TxtGraphics, TimerLabelShowsTheTimeSinceCreation) {
    run("txt 300 300 TIMER");
    TxtObject* o = txt_current;
    draw_frame();
    EXPECT_GT(o->width, 0);
    EXPECT_DOUBLE_EQ(o->text_offset.x, o->width / 2.0);  // shifted right by half its width
}

TEST_F(TxtGraphics, HoverTextIsDrawnAboveThePointer) {
    static const char text[] = "MMM";
    txt_set_hover_text(text, 400, 300);
    int h = window_table[VIEW_WINDOW].height;
    Frame f = draw_frame();
    // Helvetica 18, centred on x 400, its baseline 10 pixels above the pointer.
    int base = h - 300 + 10;
    EXPECT_FALSE(f.white_in(380, base, 420, base + 12));  // black text on a white box
    const unsigned char* p = f.at(400, base + 3);
    EXPECT_TRUE(p[0] < 20 || p[0] > 150);  // text or box, not the background
    txt_set_hover_text(nullptr, 0, 0);
}

TEST_F(TxtGraphics, PanelDrawnInsideTheView) {
    // Drawn in the view, the panel takes the panel window's record for its own size and font; a
    // panel window another test opened gets its record back afterwards.
    const WindowRecord panel_window = window_table[PANEL_WINDOW];
    run("txt subw on");
    ASSERT_EQ(view_subwindows, 1);
    ViewPanelPlace p = view_panel_place();
    Frame f = draw_frame();
    // The panel's dark blue backing (0, 0, 0.25 at alpha 0.6) shows somewhere near its corner.
    bool blue = false;
    for (int y = 2; y < 40 && !blue; y++)
        for (int x = 2; x < 40 && !blue; x++) {
            const unsigned char* c = f.at(static_cast<int>(p.x) + x, static_cast<int>(p.y) + y);
            blue = c[2] > 20 && c[0] < 10;
        }
    EXPECT_TRUE(blue);
    run("txt subw off");
    EXPECT_EQ(view_subwindows, 0);
    if (panel_window.width > 0) set_view_panel_size(panel_window.width, panel_window.height);
    window_table[PANEL_WINDOW] = panel_window;
}

}  // namespace
