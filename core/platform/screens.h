// The displays as the window system lists them: the XRandR monitors of the X display. Headless the
// X display is still asked when one opens; without one there are no displays.
#pragma once
#include <vector>

struct DisplayRect {
    int x, y, width, height;  // pixels, in the X screen's coordinates (origin top left)
};

// The monitors in the order XRandR lists them; false (and an empty list) when no X display opens or
// it reports no monitors.
bool list_display_rects(std::vector<DisplayRect>* out);
