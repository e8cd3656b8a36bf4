// No shader program or texture exists yet: the switches are off and the hooks do nothing (the
// per-bead colours live in bead_colours.cpp).
#include "render/surface_effects.h"

unsigned char texture_on = 0;
void glsl_set(int) {}
void set_glsl_component_colours(double, double, double) {}
