// The draw-hook tables and the screen functions that fill the default one; the drawing methods
// (render/scene/draw_methods.cpp) are the only writers of the active table.
#include "render/scene/draw_hooks.h"

#include <GL/gl.h>

DrawHooks default_draw_hooks;
DrawHooks draw_hooks;
const ScreenRecorder* screen_recorder = nullptr;

void OpenGL_normal(const double n[3]) {
    if (screen_recorder) screen_recorder->normal(n);
    else glNormal3dv(n);
}
void OpenGL_vertex(const double p[3]) {
    if (screen_recorder) screen_recorder->vertex(p);
    else glVertex3dv(p);
}
void OpenGL_begin_polygon() { glBegin(GL_POLYGON); }
void OpenGL_begin_quad() {
    if (screen_recorder) screen_recorder->begin_quad();
    else glBegin(GL_QUADS);
}
static void OpenGL_begin_lines() { glBegin(GL_LINE_STRIP); }
static void OpenGL_closedline() { glBegin(GL_LINE_LOOP); }
void OpenGL_begin_triangles() { glBegin(GL_TRIANGLES); }
void OpenGL_end() {
    if (screen_recorder) screen_recorder->end();
    else glEnd();
}

void init_default_draw_hooks() {
    default_draw_hooks = DrawHooks{OpenGL_normal,     OpenGL_vertex, OpenGL_begin_polygon, OpenGL_end,
                                   OpenGL_begin_quad, OpenGL_end,    OpenGL_begin_lines,   OpenGL_end,
                                   OpenGL_closedline, OpenGL_end};
}

