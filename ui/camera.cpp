// The camera of the view window: a perspective projection and an eye on the z-axis.
#include "ui/camera.h"

#include <GL/glu.h>

#include "core/parameters.h"
#include "core/runtime.h"
#include "ui/windows.h"

// Loads the projection and the look-at through GLU and converts points between window and world
// with gluProject and gluUnProject. Both setters mark the saved matrices stale, and the next
// conversion reads them from GL once and reuses them until the flag is set again. Code that
// changes the modelview, projection or viewport elsewhere has to set matrices_stale too, or
// conversions go on with the old copies. No GL call is made without graphics.
int matrices_stale = 1;
double camera_fov = 60.0;
double camera_distance = 8.0;

static double near_plane_value = 1.0, far_plane_value = 28.0;
static GLdouble model_matrix[16], projection_matrix[16];
static GLint viewport_cache[4];

static void refresh_matrices() {
    if (!matrices_stale) return;
    glGetDoublev(GL_MODELVIEW_MATRIX, model_matrix);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_matrix);
    glGetIntegerv(GL_VIEWPORT, viewport_cache);
    matrices_stale = 0;
}

void set_perspective(double fov, double near_p, double far_p) {
    camera_fov = fov;
    // gluPerspective needs a positive near distance, so 0 or less becomes 0.01.
    near_plane_value = near_p > 0.01 ? near_p : 0.01;
    far_plane_value = far_p;
    reset_ortho_persp();
}

void reset_ortho_persp() {
    if (!graphics_enabled) return;
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera_fov, view_aspect * pixel_aspect_x / pixel_aspect_y, near_plane_value, far_plane_value);
    glMatrixMode(static_cast<GLenum>(mode));
    matrices_stale = 1;
}

void set_look_at(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy, double uz) {
    if (!graphics_enabled) return;
    // Nine zeros ask for the default view: with camera_distance at 8 the eye stands at (0, 0, 8),
    // looking at the origin with y up.
    if (ex == 0 && ey == 0 && ez == 0 && cx == 0 && cy == 0 && cz == 0 && ux == 0 && uy == 0 && uz == 0) {
        ez = camera_distance;
        uy = 1;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
    matrices_stale = 1;
}

void screen_to_world(double sx, double sy, double sz, double world[3]) {
    world[0] = world[1] = world[2] = 0;
    if (!graphics_enabled) return;
    refresh_matrices();
    gluUnProject(sx, sy, sz, model_matrix, projection_matrix, viewport_cache, &world[0], &world[1], &world[2]);
}

void world_to_screen(const double world[3], double screen[3]) {
    screen[0] = screen[1] = screen[2] = 0;
    if (!graphics_enabled) return;
    refresh_matrices();
    gluProject(world[0], world[1], world[2], model_matrix, projection_matrix, viewport_cache, &screen[0], &screen[1],
               &screen[2]);
}
