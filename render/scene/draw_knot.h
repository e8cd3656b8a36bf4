// The main knot draw: the current knot in the styles and decorations chosen by the bits of
// knot_drawing_mode, through the draw hooks (and direct GL where a style says so).
#pragma once
#include "core/subscribers.h"

void draw_knot();

// What the knot draw announces to the drawers of the layers above that joined: a drawing-mode
// bit's pass at that bit's place among the decorations (only while the bit is set), the pass after
// the decorations (every frame), and each component: (0, -1) before the smooth tubes, then
// (1, component) before each component's tube or orientation arrows. A drawer of a component may
// run command lines that change the knot.
struct KnotDrawEvents {
    Subscribers<> after_decorations;
    Subscribers<int, int> component;
};
extern KnotDrawEvents knot_draw_events;
// The pass of one drawing-mode bit (mode holds exactly that bit).
Subscribers<>& knot_mode_pass(unsigned mode);

extern int first_tube_component, last_tube_component;  // the components drawn as smooth tubes
extern double last_tube_radius, last_cylinder_radius;

// Installs the view's steps of the reset (start-up).
void install_view_reset_steps();
