// Automatic colouring after a change of components (the hue colour comes through the knot hooks;
// without it the colours stay).
#pragma once

// With at least one component: sets the parameter hincr to 360 / count (180 for one), recolours
// the components by hue (hstart + i * hincr, saturation, value) and raises dirty.
void auto_colour_components();
