// The surface page (page 3): tube colouring and surface sliders on its first sub-panel, and on the
// second and fourth the per-component rows (radius, twist, tube resolution) of the first 14 components.
#pragma once

constexpr int kComponentRows = 14;

void build_surface_page();
void update_component_panel();
void component_resolution_changed();
// The label text of row r and the component record its sliders are bound to (null before the build).
const char* component_row_text(int row);
const void* component_row_record(int row);
void reset_surface_page();

void register_surface_page();
