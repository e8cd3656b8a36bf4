// The GL state of the view window. Without graphics only the settings are recorded.
#include "render/gl_state.h"

#include <GL/gl.h>
#include <cstring>

#include "core/runtime.h"
#include "render/materials.h"

// Holds the view window's buffer, line, light and clear settings and passes them to GL when
// graphics are enabled. The double-buffer flag and the clear mask are stored even without
// graphics, and the frame drawing reads both later. The clear colour goes through a cache, so GL
// hears about it when the packed value changes.
int double_buffered = 1;
static unsigned int clear_mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;

void set_double_buffering(int on) {
    double_buffered = on;
    if (graphics_enabled) glDrawBuffer(on ? GL_BACK : GL_FRONT);
}

void set_clear_buffers(const char* letters) {
    // The mask starts empty, so the letters replace the earlier selection: "zf" gives depth and
    // colour, an empty string clears no buffer, and unknown letters are skipped.
    unsigned int mask = 0;
    for (const char* p = letters; *p; p++) {
        if (*p == 'z') mask |= GL_DEPTH_BUFFER_BIT;
        else if (*p == 'f') mask |= GL_COLOR_BUFFER_BIT;
        else if (*p == 's') mask |= GL_STENCIL_BUFFER_BIT;
        else if (*p == 'a') mask |= GL_ACCUM_BUFFER_BIT;
    }
    clear_mask = mask;
}

unsigned int clear_buffer_mask() { return clear_mask; }

void reset_line_style() {
    if (!graphics_enabled) return;
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
}

void build_material_lists() { initialize_surfaces(); }

void init_lights() {
    if (!graphics_enabled) return;
    GLfloat position[] = {1.0f, 1.0f, 1.0f, 0.0f};
    GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}

// Chosen so that the first frame sets the GL clear colour unless the background is this colour.
unsigned int clear_colour_cached = 0x25F037;

void apply_clear_colour(unsigned int packed) {
    if (!graphics_enabled) return;
    glClearColor((packed & 255) / 255.0f, ((packed >> 8) & 255) / 255.0f, ((packed >> 16) & 255) / 255.0f,
                 ((packed >> 24) & 255) / 255.0f);
}

void set_clear_colour(unsigned int packed) {
    // Without graphics the cache stays untouched, so the same colour still reaches GL once
    // graphics are on.
    if (!graphics_enabled || packed == clear_colour_cached) return;
    clear_colour_cached = packed;
    apply_clear_colour(packed);
}
