// The Celtic view (interaction mode 17): the flat orthographic drawing of the grids, breaklines and
// traced paths, and the map between window pixels and design coordinates that picking uses.
#pragma once

#include "core/vec.h"

// Half-widths of the orthographic box for a window of w x h pixels: the shorter side spans
// -10..10, the longer one as much more as the aspect ratio asks; z spans -10..10.
void celtic_view_box(int width, int height, double half[3]);
// The size the last reshape gave the view (800 x 800 before one).
void celtic_view_size(int* width, int* height);
// Window pixel (x right, y up from the bottom) to design coordinates and back, through the box and
// the view's translation (trx, try) and scale (vscale).
Vec3 celtic_window_to_design(double x, double y);
Vec3 celtic_design_to_window(double X, double Y);

// One point of the current GL primitive (the nugatory marks of the tracer).
void celtic_emit_gl_point(const Vec3& p);
