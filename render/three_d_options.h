// The 3-D display options the knot geometry reads: the colour of beads drawn as points, the shadow
// component and its plane, the hue limit of open components and the line width factor.
#pragma once

extern unsigned int points_colour;    // packed, byte 0 red; white at start
extern int shadow_component;
extern double shadow_plane_z;
extern double open_hue_maximum;       // 254 at start
extern double line_width_factor;      // 1.0 at start
extern double line_width;             // 1.0 at start
