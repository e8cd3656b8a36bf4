// The surface writers' face functions that the file-writer drawing methods install (NURBS, OBJ,
// SDL, STL, raw, path and named-patch output). Least stand-ins until those exporters land: each
// takes the face from the face buffer and writes nothing.
#pragma once

void store_nurbs_control_vertex();
void write_dxf_tube_vertex();
void write_raw_tube_vertex();
void StL_end_polygon();
void wavefront_pass1_end_polygon();
void wavefront_pass1_end_polygon_broken();
void wavefront_pass2_end_polygon();
void wavefront_pass2_end_polygon_broken();
void alias_end_polygon();
void raw_polygon_format_end_polygon();
void optik_begin_polygon();
void optik_end_polygon();
void optik_vertex(const double p[3]);
void optik_normal(const double n[3]);
