// Drawing the visible panel objects in panel units with immediate-mode GL.
#pragma once
#include <string>

#include "ui/panel/panel_objects.h"

void draw_panel_objects();
void draw_panel_in_view();
void draw_slider(PanelObject* slider);
void draw_button(PanelObject* button);
void draw_radio_button(PanelObject* radio);
void draw_value_entry();
void draw_thumbwheel();
// The text draw_real_value shows for v (leading blanks included).
std::string real_value_text(double v);
void draw_real_value(const double* value, double x, double y, double h);
void draw_int_value(const int* value, double x, double y, double w, double h);
void draw_panel_text(const char* text, double x, double y, double h);
// The colour as drawn: halved while the panel's mouse is off, then opaque.
PackedColour panel_draw_colour(PackedColour colour);
void set_panel_draw_colour(PackedColour colour);
void draw_panel_portals(int page);
