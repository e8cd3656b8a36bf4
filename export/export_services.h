// What the knot draw and the surface writers ask of the export side: the file being written, the
// level-map preview passes and the twist fix run before a surface export.
#pragma once
#include <cstdio>

extern FILE* ps_file;  // the export file being written (PostScript, DXF and the surface writers)
void draw_qmap_cylinder_brushes();
void qmap_segment_angle_pass();
// Before a surface export: with its switch on, prints its note and fixes the component twists.
void fix_twist_for_export(int flag);
