// The GL state of the view window. Without graphics only the settings are recorded.
#include "render/scene/gl_state.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>

#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "render/overlays/info_overlay.h"
#include "render/colour/materials.h"
#include "render/scene/three_d_options.h"
#include "core/module_state.h"

int double_buffered = 1;
void set_double_buffering(int on) {
    double_buffered = on;
    if (!graphics_enabled) return;
    make_view_window_current();
    glDrawBuffer(on ? GL_BACK : GL_FRONT);
    if (params.Debug) std::fputs(on ? "Set to doublebuffering.\n" : "Set to singlebuffering.\n", stderr);
}

// The clear letters and their mask belong to the drawing group's commands (display_commands.cpp).

void reset_line_style() {
    if (!graphics_enabled) return;
    set_default_backdrop_colours();
    line_width_factor = 1.0;
    glLineWidth(1.0f);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_LINE_STIPPLE);
}

void build_material_lists() { initialize_surfaces(); }

// init_lights and the light table: lights.cpp.

// Chosen so that the first frame sets the GL clear colour unless the background is this colour.
static unsigned int clear_colour_cached = 0x25F037;

void apply_clear_colour(unsigned int packed) {
    if (!graphics_enabled) return;
    glClearColor((packed & 255) / 255.0f, ((packed >> 8) & 255) / 255.0f, ((packed >> 16) & 255) / 255.0f,
                 ((packed >> 24) & 255) / 255.0f);
}

void set_clear_colour(unsigned int packed) {
    if (!graphics_enabled || packed == clear_colour_cached) return;
    clear_colour_cached = packed;
    apply_clear_colour(packed);
}

namespace {
// GL state: the reset alone puts it back.
const bool line_style_registered =
    register_module_state("line style", nullptr, nullptr, RESET_STEP_15, reset_line_style);
}  // namespace
