// The knot's drawing styles as a bit set, read and switched by commands across the program.
#pragma once

enum KnotDrawingBits { DRAW_SMOOTH_TUBES = 1, DRAW_CYLINDERS = 2, DRAW_BEADS = 16, DRAW_OBJECT_KNOTS = 0x10000000 };

// Start-up and the reset set it to smooth tubes.
extern int knot_drawing_mode;
