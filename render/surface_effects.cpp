// No shader program, texture or per-bead colour table exists yet: the switches are off and the
// hooks do nothing.
#include "render/surface_effects.h"

unsigned char texture_on = 0;
unsigned char cbc_mode = 0;
void glsl_set(int) {}
void set_glsl_component_colours(double, double, double) {}
void customBeadsCylsDraw() {}
