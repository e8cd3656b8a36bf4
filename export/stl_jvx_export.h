// The STL (ASCII, binary, colour) and JVX exporters: the tube surface as the view draws it.
#pragma once

// End-of-polygon hooks of the methods "StL" and "jvx-generators".
void stl_polygon_hook();
void jvx_capture_generator();
// Set to 0 to take stlout's faces from the drawn view, one draw-hook call each, instead of meshing
// the tubes directly (the same bytes; tests compare the two).
extern int stl_band_writing;
// Whether the smooth tubes' faces can be meshed straight from the tube geometry, with the faces
// the drawing gives: not with panics allowed or progressive drawing, which only the drawing does.
bool smooth_tubes_mesh_directly();
// What the drawing of smooth tubes in drawing mode `mode` does to the components' colours before
// their faces: a writer that meshes them without drawing does it too.
void colour_tubes_as_drawn(unsigned mode);
// XML text for an element body or an attribute: & < > " written as entities.
void append_xml_escaped(char* out, int room, const char* text);

// The export page's bindings: ordering (1 CW, 2 CCW), flavour (1 ASCII, 2 binary, 4 colour),
// margin, scale and the space-bounds display flag.
struct StlPanelBindings {
    int* ordering;
    int* flavour;
    double* margin;
    double* scale;
    int* show_bounds;
};
StlPanelBindings stl_panel_bindings();

void register_stl_jvx_commands();
