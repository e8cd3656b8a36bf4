// The option values at start; the 3dop command that changes them comes with its own module.
#include "render/three_d_options.h"

unsigned int points_colour = 0xFFFFFFFFu;
int shadow_component = 0;
double shadow_plane_z = 0.0;
double open_hue_maximum = 254.0;
double line_width_factor = 1.0;
double line_width = 1.0;
