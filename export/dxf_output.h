// DXF surface output: every tube or cylinder face the knot draw emits becomes a 3DFACE entity or a
// closed POLYLINE.
#pragma once

// End-quads writers of the methods "3dface-dxf" and "broken-3dface-dxf": the current face from the
// face buffer to the export file.
void write_dxf_3dface();
void broken_polygon_3dface_dxf_end_polygon();
// End-quads writers of "polygon-dxf" and "broken-polygon-dxf".
void polygon_dxf_end_polygon();
void broken_polygon_dxf_end_polygon();
// pfdxf [NAME [broken]]: the knot's faces as NAME.dxf ("knot.dxf" by default). Returns 1 when written.
int write_dxf_faces(const char* name, const char* option, int count);

void register_dxf_commands();
