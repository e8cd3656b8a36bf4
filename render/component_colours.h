// Component colours by hue and the tube twist fix, as the file commands use them.
#pragma once

// Colours component i by hue hstart + i * hincr (saturation and value from their parameters) when
// the drawing and colouring modes let the hues show, or always when force is set.
void set_component_hue_colours(int force);
// The twist fix of the tube drawing: with given set the `twist` parameter becomes twist first; each
// component then starts from its own twist when there are several.
void fix_component_twists(int given, double twist);
