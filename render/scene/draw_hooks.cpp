// The draw-hook tables and the screen functions that fill the default one; the drawing methods
// (render/scene/draw_methods.cpp) are the only writers of the active table.
#include "render/scene/draw_hooks.h"

#include <GL/gl.h>

#include "render/tubes/tube_cache.h"

DrawHooks default_draw_hooks;
DrawHooks draw_hooks;

// While the screen's tube cache records a mesh, the quads the screen functions receive go into the
// mesh instead of GL; the cache draws the mesh when the recording ends.
void OpenGL_normal(const double n[3]) {
    if (tube_cache_recording()) tube_cache_record_normal(n);
    else glNormal3dv(n);
}
void OpenGL_vertex(const double p[3]) {
    if (tube_cache_recording()) tube_cache_record_vertex(p);
    else glVertex3dv(p);
}
void OpenGL_begin_polygon() { glBegin(GL_POLYGON); }
void OpenGL_begin_quad() {
    if (tube_cache_recording()) tube_cache_record_begin();
    else glBegin(GL_QUADS);
}
static void OpenGL_begin_lines() { glBegin(GL_LINE_STRIP); }
static void OpenGL_closedline() { glBegin(GL_LINE_LOOP); }
void OpenGL_begin_triangles() { glBegin(GL_TRIANGLES); }
void OpenGL_end() {
    if (tube_cache_recording()) tube_cache_record_end();
    else glEnd();
}

void init_default_draw_hooks() {
    default_draw_hooks = DrawHooks{OpenGL_normal,     OpenGL_vertex, OpenGL_begin_polygon, OpenGL_end,
                                   OpenGL_begin_quad, OpenGL_end,    OpenGL_begin_lines,   OpenGL_end,
                                   OpenGL_closedline, OpenGL_end};
}

