// Owns mode 18's drawing and mouse handling: four stored knots in the quarters of the view at one
// common zoom, the white ring round each solving tangle's ball, and label press/move/release.
#include "ui/views/velmora_views.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "model/knot_memory.h"
#include "render/scene/draw_knot.h"
#include "render/scene/gl_state.h"
#include "render/overlays/specials.h"
#include "tangles/tangle_services.h"
#include "tangles/tangle_templates.h"
#include "ui/windows/console.h"
#include "ui/camera/trackball.h"
#include "ui/windows/windows.h"
#include "velmora/velmora_state.h"

static VelmoraLabelHooks label_hooks = {};
void install_velmora_label_hooks(const VelmoraLabelHooks& hooks) { label_hooks = hooks; }

double velmora_zoom = 0.35, velmora_pan_x = 0.0, velmora_pan_y = 0.0;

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
void build_tangle_ring_list() {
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

void draw_velmora_view() {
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
    for (const Quarter& q : quarters) {
        glViewport(q.x, q.y, w / 2, h / 2);
        load_knot_from_memory(q.name, 0, 0, 0);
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
