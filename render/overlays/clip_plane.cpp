// The clip plane's state, its frame and equation, and its drawing; the command and the mouse
// handlers that change it live with the view window's input.
#include "render/overlays/clip_plane.h"

#include <GL/gl.h>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/view_matrix.h"
#include "render/scene/display_settings.h"
#include "render/overlays/specials.h"
#include "render/objects/utility_sphere.h"

int clip_enabled = 0;
Vec3 clip_point = {0, 0, 0};
Vec3 clip_normal = {0, 0, 1};
Matrix4 clip_frame = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
static double clip_equation[4] = {0, 0, 1, 0};
int clip_hover = 0;
int clip_drag = 0;

void clip_plane_equation(double out[4]) {
    out[0] = clip_normal.x;
    out[1] = clip_normal.y;
    out[2] = clip_normal.z;
    out[3] = -dot_product(&clip_normal, &clip_point);
}

void load_clip_plane_in_scene() {
    clip_plane_equation(clip_equation);
    glClipPlane(GL_CLIP_PLANE0, clip_equation);
    glEnable(GL_CLIP_PLANE0);
}

// GL takes the plane through the inverse of the modelview current at glClipPlane, so the plane
// is given under the same view transform the frame applies to the knot: it then stays fixed in
// knot coordinates, and must be given again after every change of the view.
void apply_clip_plane() {
    clip_plane_equation(clip_equation);
    if (!graphics_enabled) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    double s = params.vscale;
    glScaled(nonprop_scale.x * s, nonprop_scale.y * s, nonprop_scale.z * s);
    glClipPlane(GL_CLIP_PLANE0, clip_equation);
    glPopMatrix();
}

// u is a unit vector in the plane, v = u x n the other; the columns (v, u, n) map the grid's xy
// plane onto the clip plane.
void compute_clip_plane_matrix() {
    Vec3 u, v;
    perpendicular_vector(&u, &clip_normal);
    normalize_vector(&u, &u);
    cross_product(&v, &u, &clip_normal);
    const Vec3* cols[3] = {&v, &u, &clip_normal};
    clip_frame = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    for (int c = 0; c < 3; c++) {
        clip_frame.m[4 * c + 0] = cols[c]->x;
        clip_frame.m[4 * c + 1] = cols[c]->y;
        clip_frame.m[4 * c + 2] = cols[c]->z;
    }
}

void draw_clip_plane() {
    if (!graphics_enabled) return;
    unsigned int colour = clip_hover ? 0x00FFAA66u : 0x00AA7733u;
    if (clip_enabled) glDisable(GL_CLIP_PLANE0);
    glPushMatrix();
    glTranslated(clip_point.x, clip_point.y, clip_point.z);
    glMultMatrixd(clip_frame.m);
    draw_rectangular_grid(colour, 0, 19, 0, params.grsize);
    if (!clip_drag) draw_unit_sphere();
    glPopMatrix();
    if (clip_enabled) glEnable(GL_CLIP_PLANE0);
}
