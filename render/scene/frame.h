// The view window's frame: clear, view transform, scene, overlays, swap, or the two eyes' frames
// while a stereo mode is on; and the display functions that repeat the scene (glowing, symmetric
// copies, flattened).
#pragma once
#include "core/subscribers.h"
#include "core/vec.h"

extern void (*display_function)();  // what GLUT calls to redraw the view window
extern int display_mode;            // 0 normal, 1 glowing, 2 symmetry, 3 new, 4 flatten
extern int glow_passes;             // 22; kept in 2..222
extern int symmetry_order;          // 1..108
extern int symmetry_mirror;         // 1 mirror in x, 2 mirror in x and z, else none
extern int clear_next_frame;        // one full clear on the next frame
extern unsigned long frames_presented;  // view frames shown (swapped or flushed) since start-up
// The affine correction's parallelogram: origin and two edges.
extern Vec3 affine_origin, affine_u, affine_v;

// Announced as each view frame and glowing frame begins, before anything is drawn (a device
// link maps its channels there).
extern Subscribers<> view_frame_beginning;

void draw_view_window();
void draw_everything_glowing();
void reset_default_display_func();
void draw_knot_symmetry();
void draw_knot_flatten();
// n 0 records the parallelogram of a four-bead knot; n != 0 maps it onto the square -10..10.
void setAffineCorrection(int n);
