// Hue colouring of components: every hue-based colour of the program goes through colour_converter.
#pragma once
#include "render/colour/colour.h"

// (hue in degrees, saturation, value) -> r, g, b (each written when given) and the packed colour.
typedef PackedColour (*ColourConverter)(double* r, double* g, double* b, double h, double s, double v);
extern ColourConverter colour_converter; // hsv_to_rgb unless a colour mode installs another

// The wave converter of the colour modes 1 to 3: each of red, green and blue is a sine wave of the
// hue with its own phase (degrees), frequency and amplitude; saturation sets the wave's swing and
// value its centre. Start values: phases 0, 60, 120; frequencies and amplitudes 1.
extern double wave_phases[3], wave_frequencies[3], wave_amplitudes[3];
PackedColour RGB_Colour_2(double* r, double* g, double* b, double h, double s, double v);

// Gives component i the hue hstart + i * hincr when the colour modes say the hue colours are in
// use (or always with force).
void set_component_hue_colours(int force);
// The automatic colour of one component.
void component_hue_colour(int component, double* r, double* g, double* b);
