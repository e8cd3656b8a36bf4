// Owns the drawing of the sky box from the textures the loader made (render/objects/utility_sphere.cpp);
// it keeps no state and changes no GL state beyond the frame it draws in.
#include "render/lighting/sky_box.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <cmath>

#include "core/runtime.h"
#include "render/objects/utility_sphere.h"

namespace {

// Faces in knot coordinates, seen from inside: with the identity view the viewer looks along -z,
// so the front image (ft) is at z = -1, the back (bk) at +1, left (lf) at x = -1, right (rt) at
// +1, up at y = +1 and down (dn) at -1. Side images stand upright (their top row towards +y); the
// up image's bottom edge and the down image's top edge meet the front image. Corners go lower
// left, lower right, upper right, upper left of the image; images are stored top row first, so the
// image's top is texture t = 0.
struct Face {
    int texture;  // index into sky_box_textures: up, dn, bk, ft, lf, rt
    double corner[4][3];
};
const Face kFaces[6] = {
    {3, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},  // front
    {2, {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},      // back
    {4, {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}},  // left
    {5, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}},      // right
    {0, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},      // up
    {1, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},  // down
};
const double kTex[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

}  // namespace

// The box keeps the current view's rotation and nothing of its translation or scale, under a
// perspective of the view's own vertical angle (45 degrees for an orthographic view), so it turns
// with the knot but never comes nearer. It is drawn at the far end of the depth range without
// writing depth, so only pixels the scene left at the cleared depth show it.
void draw_sky_box() {
    if (!graphics_enabled || !sky_box_loaded || !glIsEnabled(GL_DEPTH_TEST)) return;
    double mv[16], pr[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double rotation[16] = {0};
    for (int col = 0; col < 3; col++) {
        double len = std::sqrt(mv[4 * col] * mv[4 * col] + mv[4 * col + 1] * mv[4 * col + 1] +
                               mv[4 * col + 2] * mv[4 * col + 2]);
        for (int row = 0; row < 3; row++) rotation[4 * col + row] = len > 0 ? mv[4 * col + row] / len : 0;
    }
    rotation[15] = 1;
    const bool perspective = pr[11] != 0 && pr[5] != 0;
    const double fovy = perspective ? 2 * std::atan(1 / pr[5]) * 180 / M_PI : 45.0;
    const double aspect = viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT |
                 GL_POLYGON_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fovy, aspect, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(rotation);
    for (int k = 0; k < 6; k++) glDisable(GL_CLIP_PLANE0 + k);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(1, 1);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    for (const Face& f : kFaces) {
        glBindTexture(GL_TEXTURE_2D, sky_box_textures[f.texture]);
        // Clamped to the edge texels, so no border colour seams the cube's edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBegin(GL_QUADS);
        for (int c = 0; c < 4; c++) {
            glTexCoord2dv(kTex[c]);
            glVertex3dv(f.corner[c]);
        }
        glEnd();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
