// The view window's display callback, its stereo frames and the display functions that repeat the
// scene. The frame
// keeps no state between calls besides the consumed one-shot clear; everything it draws comes from
// the scene function, render's own extras and the overlays and drawers of the layers above that
// joined the scene passes (each behind its own switch).
#include "render/scene/frame.h"

#include <GL/freeglut.h>
#include <cmath>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_knot.h"
#include "render/scene/gl_state.h"
#include "render/colour/materials.h"
#include "render/scene/scene_passes.h"
#include "render/overlays/scene_extras.h"
#include "render/tubes/smooth_tubes.h"
#include "render/stereo/stereo.h"

void (*display_function)() = draw_view_window;
int display_mode = 0;
int glow_passes = 22;
int symmetry_order = 1;
int symmetry_mirror = 0;
int clear_next_frame = 0;
unsigned long frames_presented = 0;
Subscribers<> view_frame_beginning;
Vec3 affine_origin = {0, 0, 0}, affine_u = {0, 0, 0}, affine_v = {0, 0, 0};

static void present_frame() {
    frames_presented++;
    if (double_buffered) glutSwapBuffers();
    else glFlush();
}

// The clear rule of every frame: a pending full clear first, else the chosen buffers.
static void clear_view_buffers() {
    if (clear_next_frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clear_next_frame = 0;
    } else if (clear_buffer_mask()) {
        glClear(clear_buffer_mask());
    }
}

// ---- the stereo frames, which replace the plain frame while a stereo mode is on ----

static void anaglyph_set_frustum(int) { make_view_window_current(); }

static void eye_projection(int eye) {
    if (stereo_method == 1) stereo_set_frustum(eye);
    else anaglyph_set_frustum(eye);
}

static void present_stereo_frame() {
    if (double_buffered) glutSwapBuffers();
    else glFlush();
}

static void set_eye_mask(int eye) {
    glColorMask(eye_colour_masks[0][eye] ? GL_TRUE : GL_FALSE, eye_colour_masks[1][eye] ? GL_TRUE : GL_FALSE,
                eye_colour_masks[2][eye] ? GL_TRUE : GL_FALSE, GL_TRUE);
}

static void draw_everything_stereo() {
    if (!graphics_enabled) return;
    make_view_window_current();
    set_clear_colour(params.background);
    if (quad_stereo) {
        glDrawBuffer(GL_BACK_LEFT);
        clear_view_buffers();
    }
    if (anaglyph_mode) {
        if (!quad_stereo) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        use_material(0);
        set_eye_mask(0);
    }
    eye_projection(0);
    draw_scene_passes(kSceneStereo);
    if (quad_stereo) {
        glDrawBuffer(GL_BACK_RIGHT);
        clear_view_buffers();
    }
    if (anaglyph_mode) {
        use_material(9);
        if (!quad_stereo) glClear(GL_DEPTH_BUFFER_BIT);
        set_eye_mask(1);
    }
    eye_projection(1);
    draw_scene_passes(kSceneStereo);
    if (anaglyph_mode) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (quad_stereo) glDrawBuffer(GL_BACK);
    present_stereo_frame();
}

static void draw_everything_sstereo() {
    if (!graphics_enabled) return;
    make_view_window_current();
    set_clear_colour(params.background);
    int window_width = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    int w = split_window ? window_width / 2 : window_width;
    if (split_window && stereo_eye_hooks.set_view_record_width) stereo_eye_hooks.set_view_record_width(w);
    glViewport(0, 0, w, h);
    clear_view_buffers();
    glViewport(0, 0, w, h);
    eye_projection(0);
    if (bgimage_as_background) draw_background_image();
    draw_scene_passes(kSceneStereo);
    glViewport(w, 0, w, h);
    eye_projection(1);
    if (bgimage_as_background) draw_background_image();
    draw_scene_passes(kSceneStereo);
    if (accumulation_on) {
        glViewport(0, 0, window_width, h);
        accumulate();
    }
    present_stereo_frame();
}

void draw_view_window() {
    if (!params.Drawing) return;
    if (split_window) {
        draw_everything_sstereo();
        return;
    }
    if (quad_stereo || anaglyph_mode) {
        draw_everything_stereo();
        return;
    }
    view_frame_beginning.announce();
    if (!graphics_enabled) {
        // Only the draw hooks see the knot: the writers' output, nothing on screen.
        draw_knot();
        return;
    }
    make_view_window_current();
    set_clear_colour(params.background);
    clear_view_buffers();
    if (bgimage_as_background) draw_background_image();
    energy_stale = params.locdirty;
    draw_scene_passes(view_frame_output());
    if (accumulation_on) accumulate();
    present_frame();
}

// The passes add up to a glow: the tube radius grows geometrically from 0.06 r0 to 3 r0.
void draw_everything_glowing() {
    double r0 = params.cyl_rad;
    view_frame_beginning.announce();
    if (!graphics_enabled) {
        params.cyl_rad = r0;
        return;
    }
    make_view_window_current();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int n = glow_passes;
    glPushMatrix();
    apply_view_transform();
    if (n >= 1) {
        double r = 0.06 * r0;
        double q = n > 1 ? std::exp((std::log(3 * r0) - std::log(0.06 * r0)) / (n - 1)) : 1.0;
        for (int pass = 0; pass < n; pass++) {
            params.cyl_rad = r;
            draw_knot();
            r *= q;
        }
    }
    glPopMatrix();
    draw_scene_pass("text objects");
    present_frame();
    params.cyl_rad = r0;
}

void reset_default_display_func() {
    display_function = draw_view_window;
    switch (display_mode) {
        case 0: scene_function = draw_knot; break;
        case 1: display_function = draw_everything_glowing; break;
        case 2: scene_function = draw_knot_symmetry; break;
        case 3: scene_function = draw_knot_by_component; break;
        case 4: scene_function = draw_knot_flatten; break;
        default: break;
    }
    if (view_window_is_live()) {
        make_view_window_current();
        glutDisplayFunc(display_function);
    }
}

// Every copy, the first included, between its own push and pop, so the stack stays balanced.
void draw_knot_symmetry() {
    int n = symmetry_order;
    if (n < 1) return;
    double step = 360.0 / n, a = 0;
    for (int k = 0; k < n; k++, a += step) {
        if (graphics_enabled) {
            glPushMatrix();
            glRotated(a, 0, 0, 1);
        }
        draw_knot();
        if (symmetry_mirror == 1 || symmetry_mirror == 2) {
            if (graphics_enabled) glScaled(-1, 1, symmetry_mirror == 2 ? -1 : 1);
            draw_knot();
        }
        if (graphics_enabled) glPopMatrix();
    }
}

void draw_knot_flatten() {
    if (graphics_enabled) {
        glPushMatrix();
        glScaled(1, 1, 0);
    }
    draw_knot();
    if (graphics_enabled) glPopMatrix();
}

void setAffineCorrection(int n) {
    if (n == 0) {
        if (knot.bead_count != 4) {
            report_message("!expecting a knot with 4 beads");
            return;
        }
        for (int i = 0; i < 4; i++) knot.bead_positions[i].z = 0;
        const Vec3* p = knot.bead_positions;
        affine_origin = p[0];
        subtract_vectors(&affine_u, &p[1], &p[0]);
        subtract_vectors(&affine_v, &p[3], &p[0]);
        params.locdirty = 1;
        params.dirty = 1;
        return;
    }
    const Vec3 &O = affine_origin, &u = affine_u, &v = affine_v;
    double d = u.x * v.y - v.x * u.y;
    if (d == 0) {
        report_message("!can't do it");
        return;
    }
    // The parallelogram O, O + u, O + v goes onto the square from -10 to 10.
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        double x = 20 * ((p.x - O.x) * v.y - (p.y - O.y) * v.x) / d - 10;
        double y = 20 * ((p.y - O.y) * u.x - (p.x - O.x) * u.y) / d - 10;
        p.x = x;
        p.y = y;
    }
    params.locdirty = 1;
    params.dirty = 1;
}
