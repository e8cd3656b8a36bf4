// The 4-D scene's drawing and its latitude controls: the surface styles, the tesseract, the sine
// curve, the polytopes, the latitude band of its controls and the bodies of spactivate and spslice.
#pragma once
#include <cstdio>

void draw_spun_surface();
// The edge skeleton of polytope index 0..7 (the 5-, 8-, 16-, 24-, 120-, 600-cell and two further
// sets); loads its file once per change of index.
void draw_polytope(int index);
// The loaded polytope's vertex and edge counts (0, 0 before the first successful load).
int polytope_vertex_count();
// Forgets the last request so that the next draw_polytope reads its file again (tests).
void forget_polytope_request();

// The latitude sliders (degrees): centre -90..90, range 0..180.
extern double latitude_band_centre, latitude_band_range;
void activate_latitude_band();

// The style-102 PostScript wire frame: the line file opened at the start of a frame (0 when it
// could not be opened), the two lines of one record, and the sorted file made into spun-knot.ps.
int open_spun_postscript_lines();
void write_spun_postscript_record(const double p0[3], const double p1[3], const double p2[3]);
void finish_spun_postscript();
// Sorts the lines by their leading number (stable) and makes each "f2 f3 f4 f5   P".
void sort_wire_frame_lines(FILE* in, FILE* out);

void register_4d_scene_commands();
