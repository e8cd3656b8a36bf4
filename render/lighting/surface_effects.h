// Surface effects the knot draw switches around its passes: the GLSL program, 2-D texturing and
// the per-bead colour drawing that replaces the whole knot draw while it is on (shaders.cpp,
// textures.cpp and bead_colours.cpp own them).
#pragma once

// Phase 0 selects the fixed-function pipeline, 1 and 2 the loaded shader program.
void glsl_set(int phase);
// Gives the component's colour to the program's "ComponentColour" uniform while it asks for one.
void set_glsl_component_colours(double r, double g, double b);
extern unsigned char texture_on;  // GL_TEXTURE_2D is enabled around the knot draw
extern unsigned char cbc_mode;    // per-bead colours and radii replace the knot draw
void customBeadsCylsDraw();
