// Switches the drawing mode from smooth tubes to cylinders and beads; it never touches another mode.
#include "model/draw_mode_switch.h"

#include "model/draw_mode.h"

void switch_smooth_tubes_to_beads() {
    if (knot_drawing_mode == DRAW_SMOOTH_TUBES) knot_drawing_mode = DRAW_CYLINDERS | DRAW_BEADS;
}
