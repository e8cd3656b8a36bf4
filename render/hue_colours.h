// Hue colouring of components: every hue-based colour of the program goes through colour_converter.
#pragma once
#include "render/colour.h"

// (hue in degrees, saturation, value) -> r, g, b (each written when given) and the packed colour.
typedef PackedColour (*ColourConverter)(double* r, double* g, double* b, double h, double s, double v);
extern ColourConverter colour_converter; // hsv_to_rgb unless a colour mode installs another

// Gives component i the hue hstart + i * hincr when the colour modes say the hue colours are in
// use (or always with force).
void set_component_hue_colours(int force);
// The automatic colour of one component.
void component_hue_colour(int component, double* r, double* g, double* b);
