// What the export formats share: the file being written and the twist fix run before a surface
// export (the knot draw reaches the level-map previews through render's scene hooks).
#pragma once
#include <cstdio>

extern FILE* ps_file;  // the export file being written (PostScript, DXF and the surface writers)
// Before a surface export: with its switch on, prints its note and fixes the component twists.
void fix_twist_for_export(int flag);
