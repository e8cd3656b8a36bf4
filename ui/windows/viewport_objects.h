// Viewport overlay objects (the vpshow command): a flat drawing over the view window in window
// coordinates, either the rectangular grid scaled to the window or a list of moves, lines, colours
// and widths whose positions follow the window when it is resized.
#pragma once
#include <string>
#include <vector>

enum ViewportObjectType { VP_MOVETO = 1, VP_LINETO = 2, VP_COLOUR = 3, VP_WIDTH = 4 };

struct ViewportObject {
    double values[3];    // moveto/lineto: x, y; colour: r, g, b; width: the line width first
    std::string text_a;  // moveto/lineto: the x text; colour: a colour specification (may be empty)
    std::string text_b;  // moveto/lineto: the y text
    int type;
};

extern int viewport_overlay_mode;  // 0 nothing, 1 the grid, 2 the objects
extern std::vector<ViewportObject> viewport_objects;
extern double viewport_extent[2];

// The overlay spans -h to +h across the viewport (h its width for x, height for y), so a pixel is
// two overlay units: "p50" is the centre, "<10" ten pixels in from the left or bottom, ">10" ten
// pixels in from the right or top, a bare number overlay units. The text must already be valid.
double convert(const char* text, bool is_x);
// The view frame's pass: the objects or the grid while their mode is on, else nothing.
void draw_viewport_overlays();

void register_viewport_commands();
