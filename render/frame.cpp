// The view window's display callback. The scene drawing arrives with the view; until then a frame
// is the background colour.
#include "render/frame.h"

#include <GL/freeglut.h>

#include "core/parameters.h"
#include "core/runtime.h"
#include "render/gl_state.h"

void draw_view_window() {
    if (!graphics_enabled) return;
    unsigned bg = params.background;
    glClearColor((bg & 255) / 255.0f, ((bg >> 8) & 255) / 255.0f, ((bg >> 16) & 255) / 255.0f, 1.0f);
    glClear(clear_buffer_mask());
    params.dirty = 0;
    params.locdirty = 0;
    if (double_buffered) glutSwapBuffers();
    else glFlush();
}
