// The tube's points as the control net of a smooth surface (SDL patch, POV-Ray bicubic patches, DXF
// polygon mesh), the tube paths (DXF vertices or plain text), and the control-vertex buffer that
// the spun-surface exports reuse.
#pragma once
#include <cstdio>

#include "core/vec.h"

// The control net: nu x nv points (index v * nu + u, u around the tube), filled in drawing order.
struct ControlNet {
    Vec3* points = nullptr;
    Vec3* normals = nullptr;
    int nu = 0, nv = 0;
    int filled = 0;
    int surface_mode = 0;  // 0 a tube, closed both ways; 1 an open surface
};
extern ControlNet control_net;
// The POV-Ray patch number, also the "optik" writer's patch names; set to 0 by povray.
extern int povray_patch_counter;

// For a surface filled by its caller: mode 1, the file becomes the export file; 1 when allocated,
// with the point buffer handed back.
int alloc_control_vertices(int nu, int nv, Vec3** buffer, FILE* file);

// End-of-polygon hooks of the methods "NURBS", "path" and "rawpath".
void store_nurbs_control_vertex();
void write_dxf_tube_vertex();
void write_raw_tube_vertex();

// The writers; each frees the buffers when done.
void write_sdl_patch_header(const char* patch, const char* shader);
void write_sdl_patch_cvs(const char* patch);
void write_dxf_polymesh();
// The POV-Ray bicubic patches of the net's cells (around the tube outer, along it inner) to f, named
// from first_counter on; a cell whose name mod nv exceeds limit is left out. Made in pieces on the
// worker threads and written in order through f's output routine; false when the interrupt
// stopped it (the file is then incomplete).
bool write_povray_net_patches(FILE* f, const ControlNet& net, int first_counter, int limit, bool plane);

void register_nurbs_commands();
