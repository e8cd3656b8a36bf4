// Owns the knot drawing-style bit set; the knot drawing reads it every frame.
#include "render/draw_mode.h"

int knot_drawing_mode = DRAW_SMOOTH_TUBES;
