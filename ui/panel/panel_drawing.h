// Drawing the visible panel objects in panel units with immediate-mode GL.
#pragma once
#include <string>

#include "ui/panel/panel_objects.h"

void draw_panel_objects();
void draw_panel_in_view();
// The text draw_real_value shows for v (leading blanks included).
std::string real_value_text(double v);
// The colour as drawn: halved while the panel's mouse is off, then opaque.
PackedColour panel_draw_colour(PackedColour colour);
void draw_panel_portals(int page);
