// The command words that inspect and arrange the windows of the registry: listings and layout
// files, preset layouts, screens, the view's viewport and scissor, GL switches, the command
// window's font and colours, the window-size stack and the overlay text font.
#pragma once
#include <map>

// One display as the window system reports it (x and y in its screen coordinates).
struct ScreenInfo {
    int x, y, width, height;
    int aspect_width, aspect_height;  // width and height divided by their greatest common divisor
};

extern std::map<int, ScreenInfo> screen_table;
extern int screen_count;

// Rebuilds screen_table: the XRandR monitors, else (with graphics) GLUT's one screen, else none.
void getScreenInfo();

// The aspect form of resize: the view size for ratio A:B at height H (ratio first) or at width W
// (ratio second), growing H (or W) until the ratio is exact. Returns 0 with the size, or the
// message's code: 1 absurd values, 2 a reduced ratio beyond 20 (in *a, *b).
int aspect_resize_size(bool ratio_first, int A, int B, int given, int* W, int* H, int* a, int* b);

// The viewport tile of `vport tile`: tile index k = |multiplier N + offset| mod n^2, row k / n and
// column k mod n counted from the lower left of a W x H window.
void viewport_tile(int N, int n, int multiplier, int offset, int W, int H, int* x, int* y, int* w, int* h);

// Prints "Usage:\n" and the selected sections of wincom's usage (1 title, 2 font, 4 colour,
// 8 background colour, 16 cursor colour).
void windowCommandUsage(int sections);

void DISPATCH_window();
