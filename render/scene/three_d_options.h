// The 3-D display options (the 3dop command): axes, readout font, the colours of the decorations,
// orientation-arrow placement, overlay position, point and line settings, hue limit and shadow.
#pragma once
#include "core/vec.h"

extern unsigned int points_colour;    // packed, byte 0 red; white at start
extern int shadow_component;
extern double shadow_plane_z;
extern double open_hue_maximum;       // 254 at start
extern double line_width_factor;      // 1.0 at start
extern double line_width;             // 1.0 at start

extern char* axis_labels[3];
extern int overlay_font;              // font number of every on-screen readout
extern double axis_length;
extern unsigned int axis_colours[3];  // colx, coly, colz
extern unsigned int grid_minor_colour, grid_major_colour;  // colg, colG
extern unsigned int overlay_text_colour;                   // cole
extern unsigned int selection_colour;                      // cols
extern unsigned int text_colour;                           // colt
extern unsigned int label_colours[4];                      // cola, colb, colc, cold
extern unsigned int vector_field_colour, utility_sphere_colour;
extern unsigned int orientation_arrow_colour;              // colo
extern double arrow_scale, arrow_offset;
extern int arrow_step, arrow_start;
extern Vec3 overlay_position;         // window x, y and depth of the overlay line
extern Vec3 label_offset;             // pixels

// key and up to three values; count is the number of words after the command word.
void set_3d_display_options(const char* key, const char* w1, const char* w2, const char* w3, int count);
// The defaults, which follow the stereo mode (anaglyph non-zero: grey colours).
void init_3d_options(int anaglyph);
void register_3d_option_commands();
