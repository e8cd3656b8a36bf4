// The tangle calculator's window mode (interaction mode 4): the whole stack drawn in a grid of
// small viewports, one tangle each, while the calculator page is shown.
#pragma once

struct Tangle;

// The page's entry (with graphics, once per stay: saves the drawing parameters in slot 0) and exit.
void enter_tcalc_mode();
void leave_tcalc_mode();
// Centres the tangle, keeps its half-extents and the scale that makes the larger of x and y 1.
void frame_tangle_for_display(Tangle* t);
// One tangle as cylinders and beads in the current viewport, with its label at its lower right.
void draw_tangle(Tangle* t, const char* label);
