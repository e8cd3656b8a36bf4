// The main knot draw: the current knot in the styles and decorations chosen by the bits of
// knot_drawing_mode, through the draw hooks (and direct GL where a style says so).
#pragma once

void draw_knot();

extern int first_tube_component, last_tube_component;  // the components drawn as smooth tubes
extern int drawing_component, drawing_bead;            // what is being drawn, for the face hooks
extern double hue_range;             // 360 for a closed component, open_hue_maximum for an open one
extern double last_tube_radius, last_cylinder_radius;
extern double frame_time;            // seconds since the timer reset, sampled at each draw

// Installs the view's steps of the reset (start-up).
void install_view_reset_steps();
