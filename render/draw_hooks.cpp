// The draw-hook tables and the drawing-method selector, the only writer of draw_hooks.
#include "render/draw_hooks.h"

#include <GL/gl.h>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"

DrawHooks default_draw_hooks;
DrawHooks draw_hooks;

static std::string method_name = "none";

void OpenGL_normal(const double n[3]) { glNormal3dv(n); }
void OpenGL_vertex(const double p[3]) { glVertex3dv(p); }
void OpenGL_begin_polygon() { glBegin(GL_POLYGON); }
void OpenGL_begin_quad() { glBegin(GL_QUADS); }
void OpenGL_begin_lines() { glBegin(GL_LINE_STRIP); }
void OpenGL_closedline() { glBegin(GL_LINE_LOOP); }
void OpenGL_begin_triangles() { glBegin(GL_TRIANGLES); }
void OpenGL_end() { glEnd(); }

static void nothing_vector(const double*) {}
static void nothing_call() {}

void init_default_draw_hooks() {
    default_draw_hooks = DrawHooks{OpenGL_normal,     OpenGL_vertex, OpenGL_begin_polygon, OpenGL_end,
                                   OpenGL_begin_quad, OpenGL_end,    OpenGL_begin_lines,   OpenGL_end,
                                   OpenGL_closedline, OpenGL_end};
}

int set_draw_method(const char* name) {
    if (std::strcmp(name, "normal") == 0) {
        draw_hooks = default_draw_hooks;
    } else if (std::strcmp(name, "nothing") == 0) {
        draw_hooks = DrawHooks{nothing_vector, nothing_vector, nothing_call, nothing_call, nothing_call,
                               nothing_call,   nothing_call,   nothing_call, nothing_call, nothing_call};
    } else {
        return 0;
    }
    method_name = name;
    return 1;
}

const char* current_draw_method() { return method_name.c_str(); }
