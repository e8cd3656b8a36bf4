// The arithmetic of the window commands: aspect-ratio sizes, viewport tiles, wincom's usage and the
// screen-size overrides.
#include <gtest/gtest.h>

#include <string>

#include "core/output.h"
#include "core/screen_size.h"
#include "ui/windows/window_commands.h"

namespace {

TEST(WindowCommands, AspectSizesGrowUntilTheRatioIsExact) {
    struct {
        bool ratio_first;
        int A, B, given;
        int code, W, H, a, b;
    } cases[] = {
        {true, 16, 9, 100, 0, 192, 108, 16, 9},   // 100 grows to 108, the first height 9 divides
        {true, 21, 9, 300, 0, 700, 300, 7, 3},    // 21:9 is 7:3
        {false, 4, 3, 800, 0, 800, 600, 4, 3},
        {false, 16, 9, 1000, 0, 1008, 567, 16, 9}, // 1000 grows to 1008, the first multiple of 16
        {true, 1, 1, 20, 0, 20, 20, 1, 1},
        {true, 20, 1, 20, 0, 400, 20, 20, 1},     // 20 is still comfortable
        {false, 41, 40, 800, 2, 0, 0, 41, 40},
        {true, 2, 42, 300, 2, 0, 0, 1, 21},       // reduced before the limit is tested
        {true, 4, 3, 10, 1, 0, 0, 0, 0},          // a height below 20
        {false, 4, 3, 19, 1, 0, 0, 0, 0},
        {true, 0, 3, 100, 1, 0, 0, 0, 0},
        {false, 4, -3, 100, 1, 0, 0, 0, 0},
        {true, 16, 9, 2000000000, 1, 0, 0, 16, 9}, // no window is that big, and nothing overflows
    };
    for (const auto& c : cases) {
        int W = 0, H = 0, a = 0, b = 0;
        SCOPED_TRACE(std::to_string(c.A) + ":" + std::to_string(c.B) + " " + std::to_string(c.given));
        EXPECT_EQ(aspect_resize_size(c.ratio_first, c.A, c.B, c.given, &W, &H, &a, &b), c.code);
        if (c.code == 0) {
            EXPECT_EQ(W, c.W);
            EXPECT_EQ(H, c.H);
            EXPECT_EQ(static_cast<long long>(W) * c.b, static_cast<long long>(H) * c.a);
        }
        if (c.code != 1) {
            EXPECT_EQ(a, c.a);
            EXPECT_EQ(b, c.b);
        }
    }
}

TEST(WindowCommands, ViewportTilesCountRowByRowFromTheLowerLeft) {
    struct {
        int N, n, multiplier, offset, W, H;
        int x, y, w, h;
    } cases[] = {
        {0, 4, 1, 0, 800, 600, 0, 0, 200, 150},
        {3, 4, 1, 0, 800, 600, 600, 0, 200, 150},
        {4, 4, 1, 0, 800, 600, 0, 150, 200, 150},   // the second row
        {3, 4, 2, 1, 800, 800, 600, 200, 200, 200}, // map 2 1: tile 7 of 16, row 1, column 3
        {16, 4, 1, 0, 800, 600, 0, 0, 200, 150},    // modulo the tile count
        {-5, 4, 1, 0, 800, 600, 200, 150, 200, 150}, // |N| for a negative index
        {2, 3, 1, 0, 826, 826, 550, 0, 275, 275},   // integer division of an odd window
    };
    for (const auto& c : cases) {
        int x = -1, y = -1, w = -1, h = -1;
        viewport_tile(c.N, c.n, c.multiplier, c.offset, c.W, c.H, &x, &y, &w, &h);
        SCOPED_TRACE(c.N);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(WindowCommands, WincomUsageSectionsComeInTheirOrder) {
    capture_output = 1;
    captured_output.clear();
    windowCommandUsage(2 | 16);
    capture_output = 0;
    EXPECT_EQ(captured_output, "Usage:\n  wincom font 4|5|6   (default is 6)\n  wincom ccolour|ccolor CURSOR_COLOUR\n");
}

TEST(WindowCommands, ScreenSizeOverridesWinOverTheWindowSystem) {
    // Without graphics the window system tells 0 x 0.
    EXPECT_EQ(screen_width(0), 0);
    EXPECT_EQ(screen_height(0), 0);
    EXPECT_EQ(screen_width(1600), 0);
    EXPECT_EQ(screen_height(900), 0);
    EXPECT_EQ(screen_width(0), 1600);
    EXPECT_EQ(screen_height(0), 900);
}

}  // namespace
