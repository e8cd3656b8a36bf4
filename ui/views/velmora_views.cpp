// Owns mode 18's drawing and mouse handling: four stored knots in the quarters of the view at one
// common zoom, the white ring round each solving tangle's ball, and label press/move/release.
#include "ui/views/velmora_views.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "model/knot_memory.h"
#include "render/scene/draw_knot.h"
#include "render/scene/gl_state.h"
#include "render/overlays/specials.h"
#include "tangles/tangle_services.h"
#include "tangles/tangle_templates.h"
#include "ui/windows/console.h"
#include "ui/camera/trackball.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"
#include "velmora/velmora_state.h"

static VelmoraLabelHooks label_hooks = {};
void install_velmora_label_hooks(const VelmoraLabelHooks& hooks) { label_hooks = hooks; }
const VelmoraLabelHooks& installed_velmora_label_hooks() { return label_hooks; }

double velmora_zoom = 0.35;
static double velmora_pan_x = 0.0, velmora_pan_y = 0.0;

static bool ring_wanted = false;
static GLuint ring_list = 0;
static void* hovered_label = nullptr;
static void* pressed_label = nullptr;
static void* last_hovered_label = nullptr;

static void set_highlight(void* label, int h) {
    if (label && label_hooks.set_highlight) label_hooks.set_highlight(label, h);
}
static void* label_at(int x, int y) { return label_hooks.find_view_string_at ? label_hooks.find_view_string_at(x, y) : nullptr; }

// A ring from radius 1 to 20/19 in the model's x-y plane; scaled by the ball's radius it outlines
// the ball that holds the solving tangle.
static void build_tangle_ring_list() {
    ring_list = glGenLists(1);
    glNewList(ring_list, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glColor3d(1, 1, 1);
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= 33; k++) {
        double a = k * 2.0 * M_PI / 33.0;
        glVertex2d(std::cos(a), std::sin(a));
        glVertex2d(20.0 / 19.0 * std::cos(a), 20.0 / 19.0 * std::sin(a));
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glEndList();
}

static void draw_velmora_view() {
    glPushMatrix();
    glScaled(velmora_zoom, velmora_zoom, velmora_zoom);
    draw_knot();
    if (ring_wanted) {
        ring_wanted = false;
        glPushMatrix();
        glTranslated(template_view_centre.x, template_view_centre.y, template_view_centre.z);
        if (ring_list == 0) build_tangle_ring_list();
        glScaled(template_view_radius, template_view_radius, template_view_radius);
        glCallList(ring_list);
        glPopMatrix();
    }
    draw_specials();
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

// Whether every bead of the current knot, widened by its tube, projects inside a quarter of
// qw x qh pixels (less a margin) under the zoom z and the current matrices.
static bool knot_fits_quarter(double z, int qw, int qh, const double* model, const double* proj) {
    const double margin = 0.04 * std::min(qw, qh);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        const double tube = std::max(r.cylinder_radius, params.cyl_rad);
        for (int b = r.first_bead; b <= r.last_bead && b < knot.bead_count; b++) {
            const Vec3& p = knot.bead_positions[b];
            for (int k = 0; k < 5; k++) {
                double q[4] = {p.x, p.y, p.z, 1.0};
                if (k) q[(k - 1) / 2] += (k % 2 ? tube : -tube);
                for (int i = 0; i < 3; i++) q[i] *= z;
                double eye[4], clip[4];
                for (int i = 0; i < 4; i++)
                    eye[i] = model[i] * q[0] + model[4 + i] * q[1] + model[8 + i] * q[2] + model[12 + i] * q[3];
                for (int i = 0; i < 4; i++)
                    clip[i] = proj[i] * eye[0] + proj[4 + i] * eye[1] + proj[8 + i] * eye[2] + proj[12 + i] * eye[3];
                if (clip[3] <= 0) return false;
                double x = (clip[0] / clip[3] + 1) * 0.5 * qw, y = (clip[1] / clip[3] + 1) * 0.5 * qh;
                if (x < margin || x > qw - margin || y < margin || y > qh - margin) return false;
            }
        }
    }
    return true;
}

// A new solution display starts from the zoom the user last chose (the initial one until a
// drag) and shrinks it until all four knots fit their quarters, so that large solutions are
// seen whole; the user's drag changes the zoom freely afterwards.
static int fitted_views = -1;
static double fitted_zoom = -1.0, chosen_zoom = 0.35;
static void fit_zoom_to_quarters(int w, int h, const char* const names[4]) {
    if (fitted_views == velmora_state.views_built || w < 4 || h < 4) return;
    fitted_views = velmora_state.views_built;
    if (velmora_zoom != fitted_zoom) chosen_zoom = velmora_zoom;
    double model[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    double z = chosen_zoom > 0 ? chosen_zoom : 0.35;
    for (int k = 0; k < 4; k++) {
        if (load_knot_from_memory(names[k], 0, 0, 0) != 1) continue;
        for (int step = 0; step < 200 && !knot_fits_quarter(z, w / 2, h / 2, model, proj); step++) z *= 0.93;
    }
    velmora_zoom = fitted_zoom = z;
}

void velmora_display_function() {
    if (!view_window_is_live()) return;
    make_view_window_current(); // also when the display command draws a frame
    int saved_silent = params.silent;
    params.silent = 1;
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    struct Quarter {
        int x, y, view;
        const char* name;
    } const quarters[] = {{0, 0, 2, ".ll"}, {0, h / 2, 0, ".ul"}, {w / 2, 0, 3, ".lr"}, {w / 2, h / 2, 1, ".ur"}};
    static const char* const names[4] = {".ll", ".ul", ".lr", ".ur"};
    fit_zoom_to_quarters(w, h, names);
    for (const Quarter& q : quarters) {
        glViewport(q.x, q.y, w / 2, h / 2);
        // A view whose string the calculator refused has no stored knot: it stays empty rather
        // than showing the knot of the quarter drawn before it.
        if (load_knot_from_memory(q.name, 0, 0, 0) != 1) continue;
        template_view_centre = velmora_state.views[q.view].centre;
        template_view_radius = velmora_state.views[q.view].radius;
        ring_wanted = q.view == 0 || q.view == 2;
        draw_velmora_view();
    }
    glViewport(0, 0, w, h);
    glDisable(GL_LIGHTING);
    if (label_hooks.draw_view_strings) label_hooks.draw_view_strings();
    glEnable(GL_LIGHTING);
    params.silent = saved_silent;
    if (double_buffered)
        glutSwapBuffers();
    else
        glFlush();
}

void velmora_passive_motion_function(int x, int y) {
    hovered_label = label_at(x, y);
    if (hovered_label != last_hovered_label) redisplay_view_window();
    set_highlight(last_hovered_label, 0);
    set_highlight(hovered_label, 1);
    pressed_label = nullptr;
    last_hovered_label = hovered_label;
}

void velmora_mouse_function(int button, int state, int x, int y) {
    if (state == GLUT_DOWN) {
        if (hovered_label) {
            pressed_label = hovered_label;
            set_highlight(pressed_label, 2);
            redisplay_view_window();
        } else {
            track_mouse_for_scale_down(x, y);
        }
        return;
    }
    set_cursor_mode(0, 0);
    if (pressed_label && pressed_label == hovered_label) {
        const char* command = label_hooks.click_command ? label_hooks.click_command(pressed_label) : nullptr;
        void* label = pressed_label;
        hovered_label = pressed_label = nullptr;
        if (command) {
            std::string line = command; // the label may be rebuilt by its own command
            set_highlight(label, 0);
            execute_command_line(line.c_str());
        }
        redisplay_view_window();
    }
    set_highlight(pressed_label, 0); // pressed here and released elsewhere: plain again
    hovered_label = pressed_label = nullptr;
}

void velmora_motion_function(int x, int y) {
    if (!pressed_label) {
        view_mouse_motion(x, y);
        return;
    }
    hovered_label = label_at(x, y);
    set_highlight(pressed_label, hovered_label == pressed_label ? 2 : 3);
    redisplay_view_window();
}

// Mode 18: the four views with their own zoom and pan, knots drawn as lines.
static void install_velmora_callbacks() {
    idleFunc(nullptr);
    install_view_mouse(velmora_mouse_function);
    install_view_motion(velmora_motion_function);
    knot_drawing_mode = 1;
    track_mouse_set_params(&velmora_zoom, &velmora_pan_x, &velmora_pan_y);
    install_view_display(velmora_display_function);
    install_mode_passive_motion(velmora_passive_motion_function);
}

void register_velmora_view_mode() { set_mode_entry(18, install_velmora_callbacks); }
