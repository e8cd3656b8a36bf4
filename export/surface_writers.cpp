// Least stand-ins for the surface writers' face functions: selectable methods that write nothing,
// so the method table is whole before the exporters exist. An exporter replaces its functions here.
#include "export/surface_writers.h"

void store_nurbs_control_vertex() {}
void write_dxf_tube_vertex() {}
void write_raw_tube_vertex() {}
void StL_end_polygon() {}
void wavefront_pass1_end_polygon() {}
void wavefront_pass1_end_polygon_broken() {}
void wavefront_pass2_end_polygon() {}
void wavefront_pass2_end_polygon_broken() {}
void alias_end_polygon() {}
void raw_polygon_format_end_polygon() {}
void optik_begin_polygon() {}
void optik_end_polygon() {}
void optik_vertex(const double*) {}
void optik_normal(const double*) {}
