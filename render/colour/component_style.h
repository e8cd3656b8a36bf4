// Per-component drawing style as the file commands use it: colours by hue, the tube twist fix
// and whether each component has its own cylinder radius.
#pragma once
#include "render/colour/hue_colours.h"

// The twist fix of the tube drawing: with given set the `twist` parameter becomes twist first; each
// component then starts from its own twist when there are several.
void fix_component_twists(int given, double twist);

