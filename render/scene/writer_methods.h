// The file formats' face functions that the file-writer drawing methods install: a table owned
// here and filled at start-up by the layer that writes the files. An empty entry installs a
// function that writes nothing, so every method can be selected before its writer exists.
#pragma once
#include <cstdio>

struct WriterMethodHooks {
    // PostScript: the pre-draw hooks (begin quads) of "postscript" and "broken-postscript", plain and
    // for perspective (pspersp), and the patch writer of both (end quads).
    void (*ps_pre_draw)();
    void (*ps_pre_draw_persp)();
    void (*broken_ps_pre_draw)();
    void (*broken_ps_pre_draw_persp)();
    void (*ps_patch)();
    // "optik": the named-patch surface writer's begin quads, end quads, vertex and normal.
    void (*optik_begin)();
    void (*optik_end)();
    void (*optik_vertex)(const double p[3]);
    void (*optik_normal)(const double n[3]);
    // End-quads writers, one per method.
    void (*companion_capture)();  // "companion"; null: the capture takes the vertices instead
    void (*nurbs_store)();        // "NURBS"
    void (*obj_vertices)();       // "wavefront-1"
    void (*obj_vertices_broken)();// "bwavefront-1"
    void (*sdl_face)();           // "alias"
    void (*obj_faces)();          // "wavefront-2"
    void (*obj_faces_broken)();   // "bwavefront-2"
    void (*stl_facet)();          // "StL"
    void (*raw_face)();           // "raw"
    void (*dxf_tube_vertex)();    // "path"
    void (*raw_tube_vertex)();    // "rawpath"
    void (*polygon_dxf)();        // "polygon-dxf"
    void (*polygon_dxf_broken)(); // "broken-polygon-dxf"
    void (*dxf_3dface)();         // "3dface-dxf"
    void (*dxf_3dface_broken)();  // "broken-3dface-dxf"
    void (*jvx_generators)();     // "jvx-generators": the JVX writer's cylinder generators
    // The file being written, null while none is open (the vertex method writes to it).
    FILE* (*output_file)();
};
extern WriterMethodHooks writer_method_hooks;
