// The 4-D display options that `4doptions` sets: what the 4-D scene shows, the polytope, the axis
// labels' font and the sine-curve decoration.
#pragma once

extern int drawing_flags_4d;  // 1 surface (s), 2 tesseract (c), 4 axes (a), 8 polytope (p)
extern int polytope_index_4d;
extern int axis_label_font_4d;
extern int sine_curve_segments;
extern double sine_curve_phase_step;
