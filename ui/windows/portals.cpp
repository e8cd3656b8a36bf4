// Owns the portal list and its light. Drawing happens in the control panel's GL context, inside
// the panel's display callback; nothing here changes the view window's own state.
#include "ui/windows/portals.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/view_matrix.h"
#include "render/scene/frame.h"
#include "render/scene/scene_passes.h"
#include "ui/windows/console.h"
#include "ui/windows/graphics_init.h"
#include "ui/windows/windows.h"

std::vector<Portal> portal_list;
float portal_diffuse = 1.0f, portal_specular = 1.0f;
static unsigned char portal_light_ready = 0;

static double arena_scale = 1.0;  // the scale drawArena applies: set by drawPortal

void add_portal(const char* name, int kind, int page, int x, int y, int width, int height) {
    portal_list.push_back({name ? name : "", kind, page, static_cast<double>(width), static_cast<double>(height),
                           static_cast<double>(x), static_cast<double>(y), params.vscale, 1});
}

void setPortal_vscale(const char* name, double scale) {
    for (Portal& p : portal_list)
        if (p.name == (name ? name : "")) {
            p.scale = scale;
            p.use_view_scale = 0;
            return;
        }
    report_formatted_string("no portal named `%s'", name ? name : "");
}

// Panel units are 1/160 of the window's width; halves round away from zero (lround).
void portal_pixel_rectangle(const Portal& p, int panel_width, int out[4]) {
    double f = panel_width / 160.0;
    out[0] = static_cast<int>(std::lround(p.x * f));
    out[1] = static_cast<int>(std::lround(p.y * f));
    out[2] = static_cast<int>(std::lround(p.width * f));
    out[3] = static_cast<int>(std::lround(p.height * f));
}

// Light 0 of the panel's context: a directional light along +z, set up once.
static void addLight() {
    GLfloat diffuse[] = {portal_diffuse, portal_diffuse, portal_diffuse, 1};
    GLfloat specular[] = {portal_specular, portal_specular, portal_specular, 1};
    GLfloat ambient[] = {0, 0, 0, 1};
    GLfloat position[] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    portal_light_ready = 1;
}

// The same scene, rotation and pan as the view window, at the portal's scale.
static void drawArena() {
    if (!params.Drawing || !graphics_enabled) return;
    unsigned int bg = params.background;
    glClearColor((bg & 255) / 255.0f, ((bg >> 8) & 255) / 255.0f, ((bg >> 16) & 255) / 255.0f,
                 ((bg >> 24) & 255) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glPushMatrix();
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    glScaled(arena_scale, arena_scale, arena_scale);
    check_gl_error("drawArena a");
    if (scene_function) scene_function();
    // The scene is the view window's: whatever matrix mode it leaves current, or matrices it
    // leaves pushed, the pops here and in the portal must reach the panel's own model-view stack.
    glMatrixMode(GL_MODELVIEW);
    GLint now = depth + 1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &now);
    for (; now > depth; now--) glPopMatrix();
    check_gl_error("drawArena b");
}

static void drawPortal(const Portal& portal, int page) {
    if (portal.page != page) return;
    check_gl_error("start drawPortal");
    const WindowRecord& panel = window_table[PANEL_WINDOW];
    int r[4];
    portal_pixel_rectangle(portal, panel.width, r);
    glViewport(r[0], r[1], r[2], r[3]);
    glScissor(r[0], r[1], r[2], r[3]);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    check_gl_error("drawPortal a");
    glPushMatrix();
    arena_scale = portal.use_view_scale ? params.vscale : portal.scale;
    drawArena();
    check_gl_error("drawPortal b");
    glPopMatrix();
    glDisable(GL_SCISSOR_TEST);
    check_gl_error("drawPortal c");
    glViewport(0, 0, panel.width, panel.height);
    check_gl_error("end drawPortal");
}

void drawControlPanelPortals(int page) {
    if (portal_list.empty() || !graphics_enabled) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(60, 1, 1, 28);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0, 0, 8, 0, 0, 0, 0, 1, 0);
    if (!portal_light_ready) addLight();
    for (const Portal& p : portal_list) drawPortal(p, page);
    glPopAttrib();  // also brings back the caller's matrix mode
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    check_gl_error("after pop 1");
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    check_gl_error("after pop 2");
    glMatrixMode(GL_MODELVIEW);
}

// The GLUT window of a registry slot that is open with this id, or -1.
static int open_slot_with_id(int id) {
    for (int i = 0; i < kWindowSlots; i++)
        if (window_table[i].open && window_table[i].id == id && id != no_window_id) return i;
    return -1;
}

static int portal_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    const char* word = argument_word(argv, 1, argc);
    if (!std::strcmp(word, "init")) {
        portal_list.clear();
    } else if (!std::strcmp(word, "ds")) {
        portal_diffuse = static_cast<float>(doubles[1]);
        portal_specular = static_cast<float>(doubles[2]);
        if (graphics_enabled) postRedisplayForWindow();
    } else if (!std::strcmp(word, "add")) {
        if (argc != 2)
            print_text("portal add p\nor\nportal add AB\nwhere A,B = x|y|z|X|Y|Z and A not parallel to B\n");
    } else if (!std::strcmp(word, "draw")) {
        if (graphics_enabled) glDisable(GL_LIGHTING);
    } else if (!std::strcmp(word, "set")) {
        // Only a window the registry has open may be made current: an unknown id would make
        // GLUT abandon the program. The view window is current again afterwards, as drawing and
        // the mouse code expect.
        int id = ints[1];
        if (!graphics_enabled) return 1;
        if (argc < 2 || open_slot_with_id(id) < 0) {
            report_formatted_int("!no open window with id %d", id);
            return 1;
        }
        glutSetWindow(id);
        std::printf("set %d %dx%d\n", id, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        std::fflush(stdout);
        select_view_window();
    }
    return 1;
}

void register_portal_commands() {
    register_command("portal", portal_command);
}
