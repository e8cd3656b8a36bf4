// The real windows under a display (Xvfb in CI): geometry through GLUT, pixels through glReadPixels.
// Without a display every test is skipped.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "ui/windows/console.h"
#include "ui/windows/windows.h"
#include "gl_display.h"
#include "tests/unit/knot_fixture.h"
#include "tests/unit/restore_globals.h"

namespace {

using gl_test::display_ready;
using gl_test::pump;

// glReadPixels delivers the bottom row first while a PPM starts with the top one, so rows are
// written from h - 1 down to 0. The buffer must hold w x h x 3 bytes with no row padding. If the
// file can't be opened, nothing is written and the test goes on.
void write_ppm(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int y = h - 1; y >= 0; y--) std::fwrite(&rgb[static_cast<size_t>(y) * w * 3], 1, static_cast<size_t>(w) * 3, f);
        std::fclose(f);
    }
}

TEST(GraphicsWindows, ViewAndCommandWindowGeometryFollowsTheScreen) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    gl_test::fresh_view();
    const WindowRecord& v = window_table[VIEW_WINDOW];
    EXPECT_EQ(v.open, 1);
    EXPECT_STREQ(v.name, "view");
    // A screen taller than 776 pixels: a square of min(827, (h - 1) * 827 / 1024), even and small
    // enough to leave the command window (126 rows) and two title bars (30 each) below it.
    int expected_side = std::min(827, (screen_pixels.height - 1) * 827 / 1024);
    expected_side = std::min(expected_side, (screen_pixels.height - 126 - 30 - 15 - 30) & ~1);
    if (screen_pixels.height > 776 && !(screen_pixels.width == 1440 && screen_pixels.height == 900)) {
        EXPECT_EQ(v.width, expected_side);
        EXPECT_EQ(v.height, expected_side);
    }
    const WindowRecord& c = window_table[COMMAND_WINDOW];
    EXPECT_EQ(c.open, 1);
    if (screen_pixels.height > 776 && !(screen_pixels.width == 1440 && screen_pixels.height == 900)) {
        EXPECT_GE(c.y, v.y + v.height + 30) << "the command window lies below the view with room for a title bar";
    }
    EXPECT_STREQ(c.name, "command");
    EXPECT_EQ(console_open, 1);
}

TEST(GraphicsWindows, FrameClearsToTheBackgroundColour) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // Only the background in the frame: a knot a test before left would cover the middle.
    RestoreGlobals keep{params.background};
    relax_test::build_test_knot({});
    select_view_window();
    params.background = 0x00204080; // red 0x80, green 0x40, blue 0x20
    pump();
    // Single-buffered for the read-back, so the pixels read are the ones the frame drew.
    set_double_buffering(0);
    draw_view_window();
    glFinish();
    glReadBuffer(GL_FRONT);
    int w = window_table[VIEW_WINDOW].width, h = window_table[VIEW_WINDOW].height;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    size_t mid = (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    EXPECT_EQ(rgb[mid], 0x80);
    EXPECT_EQ(rgb[mid + 1], 0x40);
    EXPECT_EQ(rgb[mid + 2], 0x20);
    write_ppm("view-startup.ppm", w, h, rgb);
    set_double_buffering(1);
    draw_view_window();
    pump();
}

TEST(GraphicsWindows, ResizeByNameFillsGaps) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    struct { int w, h, x, y, count, ew, eh; } cases[] = {
        {500, 0, 0, 0, 1, 500, 500},
        {500, 400, 100, 0, 3, 500, 400},
    };
    for (const auto& k : cases) {
        resize_named_window("arena", k.w, k.h, k.x, k.y, k.count + 1);
        pump();
        record_window_geometry();
        EXPECT_EQ(window_table[VIEW_WINDOW].width, k.ew);
        EXPECT_EQ(window_table[VIEW_WINDOW].height, k.eh);
    }
    gl_test::fresh_view();  // the view's own size back for the tests after this one
}

TEST(GraphicsWindows, ConsoleOutputReachesTheRing) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // An earlier test may have left a line open (a prompt printed after its output): ended first.
    if (console_column != 0) console_text_write("\n");
    console_text_write("hello console\n");
    EXPECT_STREQ(console_ring[(console_line + 1) % kConsoleLines], "hello console");
    pump();
}

TEST(GraphicsWindows, DrawMethodNormalRestoresTheScreenHooks) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // The vertex hook must really be swapped first, or finding the defaults after the return to
    // normal would prove nothing.
    ASSERT_EQ(set_draw_method("nothing"), 1);
    EXPECT_NE(draw_hooks.vertex, default_draw_hooks.vertex);
    ASSERT_EQ(set_draw_method("normal"), 1);
    EXPECT_EQ(draw_hooks.vertex, default_draw_hooks.vertex);
    EXPECT_EQ(draw_hooks.begin_quads, default_draw_hooks.begin_quads);
    EXPECT_EQ(draw_hooks.end_line_loop, default_draw_hooks.end_line_loop);
}

}  // namespace
