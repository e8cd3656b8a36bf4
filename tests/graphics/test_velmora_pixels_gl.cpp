// The Velmora four-view display's pixels on the live view window: after a resize each w/2 x h/2
// quarter shows its knot, the left quarters the white ring, the Get labels are drawn and a click
// on one fetches its knot. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/tangle_holders.h"
#include "render/scene/gl_state.h"
#include "tangles/tangle_services.h"
#include "tests/graphics/graphics_support.h"
#include "ui/modes/modes.h"
#include "ui/views/velmora_views.h"
#include "ui/text/view_strings.h"
#include "ui/windows/windows.h"
#include "velmora/velmora_state.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pixel_at;
using graphics_test::pump;
using graphics_test::read_view_pixels;

bool is_white(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
// The default knot colour is orange: red well above blue, unlike the grey clear colour.
bool is_knot(const unsigned char* p) { return p[0] > p[2] + 60 && !is_white(p); }
// A plain clickable label's box (0.1, 0.7, 0.3).
bool is_label_box(const unsigned char* p) { return p[0] < 40 && p[1] > 160 && p[2] > 60 && p[2] < 95; }

struct Quarter {
    int x0, y0, w, h;
};

int count_in(const std::vector<unsigned char>& rgb, int w, const Quarter& q, bool (*is)(const unsigned char*)) {
    int n = 0;
    for (int y = q.y0; y < q.y0 + q.h; y++)
        for (int x = q.x0; x < q.x0 + q.w; x++) n += is(pixel_at(rgb, w, x, y));
    return n;
}

// The mean position of the pixels of one class inside a quarter.
void centroid_in(const std::vector<unsigned char>& rgb, int w, const Quarter& q, bool (*is)(const unsigned char*),
                 double* cx, double* cy) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = q.y0; y < q.y0 + q.h; y++)
        for (int x = q.x0; x < q.x0 + q.w; x++)
            if (is(pixel_at(rgb, w, x, y))) sx += x, sy += y, n++;
    *cx = n ? sx / n : -1;
    *cy = n ? sy / n : -1;
}

struct VelmoraPixels : ::testing::Test {
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        gl_test::fresh_view();
        // Black captions (start-up makes them white): the ring is then the only white in the view.
        execute_command_line("3dop colt x000000");
        // The start-up zoom as the user's (a test before may have left a drag's zoom): each
        // display is fitted from it.
        velmora_zoom = 0.35;
        // What start-up reserves and finds: the tool's init script and 's' template need them.
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        if (knot.component_capacity < 100) allocate_components(1022, 1);
        if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
        find_Quixoran_home();
        resize_named_window("arena", 640, 480, 0, 0, 3);
        pump();
        record_window_geometry();
        execute_command_line("tsolver legacy 0");
        execute_command_line("tsolver 1 1 5 2");
        pump();
    }
    void TearDown() override {
        if (!display_ready()) return;
        set_interaction_mode(0);
        set_double_buffering(1);
    }
    std::vector<unsigned char> frame(int* w, int* h) {
        set_double_buffering(0);
        velmora_display_function();
        return read_view_pixels(w, h);
    }
};

// Under the default zoom every quarter shows its whole knot, the left ones (built on the 's'
// template) with the ring around the solving tangle.
TEST_F(VelmoraPixels, QuartersShowTheirKnotsAndTheLeftOnesTheRing) {
    ASSERT_EQ(interaction_mode, 18);
    int w = 0, h = 0;
    velmora_zoom = 0.35;
    std::vector<unsigned char> rgb = frame(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    graphics_test::write_ppm("velmora-views.ppm", w, h, rgb);
    // Bottom row first: lower left, lower right, upper left, upper right.
    const Quarter ll{0, 0, w / 2, h / 2}, lr{w / 2, 0, w / 2, h / 2}, ul{0, h / 2, w / 2, h / 2}, ur{w / 2, h / 2, w / 2, h / 2};
    for (const Quarter& q : {lr, ur}) EXPECT_GT(count_in(rgb, w, q, is_knot), 300) << q.y0;
    // The right-hand knots are centred on the origin, so they sit at the centres of their quarters
    // exactly when each quarter's viewport is w/2 x h/2 at its corner.
    for (const Quarter& q : {lr, ur}) {
        double cx = 0, cy = 0;
        centroid_in(rgb, w, q, is_knot, &cx, &cy);
        EXPECT_NEAR(cx, q.x0 + q.w / 2.0, 12) << q.y0;
        EXPECT_NEAR(cy, q.y0 + q.h / 2.0, 12) << q.y0;
    }
    // Each quarter holds its own knot: the stored knots differ, and so do their pixel counts.
    EXPECT_NE(count_in(rgb, w, lr, is_knot), count_in(rgb, w, ur, is_knot));
    for (const Quarter& q : {ll, ul}) {
        EXPECT_GT(count_in(rgb, w, q, is_knot), 300) << q.y0;
        EXPECT_GT(count_in(rgb, w, q, is_white), 10) << q.y0;
    }
    EXPECT_EQ(count_in(rgb, w, ur, is_white), 0);
    EXPECT_EQ(count_in(rgb, w, lr, is_white), 0);
    // Whole: no knot pixel in a 3-pixel band along a quarter's edges.
    for (const Quarter& q : {ll, lr, ul, ur}) {
        const Quarter inner{q.x0 + 3, q.y0 + 3, q.w - 6, q.h - 6};
        EXPECT_EQ(count_in(rgb, w, q, is_knot), count_in(rgb, w, inner, is_knot)) << q.x0 << " " << q.y0;
    }
}

// A larger solution (N(21/8), whose template knots span some three times what the initial zoom
// shows in a quarter) is drawn under a zoom fitted to it: every quarter shows its whole knot.
TEST_F(VelmoraPixels, LargerSolutionsAreFittedIntoTheirQuarters) {
    execute_command_line("tsolver 1 1 21 8");
    pump();
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = frame(&w, &h);
    graphics_test::write_ppm("velmora-views-21-8.ppm", w, h, rgb);
    EXPECT_LT(velmora_zoom, 0.35);
    const Quarter ll{0, 0, w / 2, h / 2}, lr{w / 2, 0, w / 2, h / 2}, ul{0, h / 2, w / 2, h / 2}, ur{w / 2, h / 2, w / 2, h / 2};
    for (const Quarter& q : {ll, lr, ul, ur}) {
        EXPECT_GT(count_in(rgb, w, q, is_knot), 100) << q.x0 << " " << q.y0;
        const Quarter inner{q.x0 + 3, q.y0 + 3, q.w - 6, q.h - 6};
        EXPECT_EQ(count_in(rgb, w, q, is_knot), count_in(rgb, w, inner, is_knot)) << q.x0 << " " << q.y0;
    }
    // A drag's zoom stays the user's until the next solution display is fitted.
    velmora_zoom = 0.01;
    frame(&w, &h);
    EXPECT_EQ(velmora_zoom, 0.01);
}

TEST_F(VelmoraPixels, GetLabelsAreDrawnAndAClickFetchesTheKnot) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = frame(&w, &h);
    int labels = 0, gets = -1;
    for (int i = 0; i < kViewStringSlots; i++) {
        const ViewString& s = view_strings[i];
        if (!s.visible || s.kind != 1) continue;
        labels++;
        if (!std::strcmp(s.action, "tsolver get lr")) gets = i;
    }
    EXPECT_GE(labels, 8);  // two titles, two annotations, four Get labels
    ASSERT_GE(gets, 0);
    EXPECT_GT(count_in(rgb, w, {0, 0, w, h}, is_label_box), 4 * 100);

    const ViewString& get = view_strings[gets];
    // The box is kept in GL window coordinates (y up); the mouse reports y from the top.
    int x = (get.box_window[0][0] + get.box_window[2][0]) / 2;
    int y = h - (get.box_window[0][1] + get.box_window[2][1]) / 2;
    ASSERT_EQ(find_view_string_at(x, y), gets);
    load_knot_from_memory(".lr", 0, 0, 0);
    int lr_beads = knot.bead_count;
    load_knot_from_memory(".ul", 0, 0, 0);
    ASSERT_NE(knot.bead_count, lr_beads);
    velmora_passive_motion_function(x, y);
    velmora_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    velmora_mouse_function(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_EQ(knot.bead_count, lr_beads);
}

}  // namespace
