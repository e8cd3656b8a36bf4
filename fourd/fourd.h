// What the rest of the program asks of the four-dimensional views.
#pragma once

// option "axes": sets the four axis labels (count is the number of words given, 5 for all four).
void set_4d_axes_option(const char* option, const char* x, const char* y, const char* z, const char* w, int count);
// Selects the 4-D projection by name ("persp" or "ortho"); quiet when verbose_flag is 0.
void set_4d_projection_mode(int verbose_flag, const char* name, int count);
const char* four_d_axis_label(int axis);
int four_d_perspective();
// Set while a four-dimensional object is loaded; the knot draw then runs even with no beads.
extern int fourd_object_loaded;
// Draws the loaded four-dimensional object projected to three dimensions, through the draw hooks.
void draw_4dknot();
