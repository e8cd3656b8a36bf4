// The tube mesher's debugging marks drawn straight in GL (verbose above 2): a numbered point per
// centre point and a frame triad per ring. The mesher itself draws nothing.
#include "render/tubes/mesher_marks.h"

#include <GL/gl.h>
#include <GL/glut.h>
#include <cstdio>

#include "core/runtime.h"

void drawBigPoint(const Vec3& p, int k) {
    if (!graphics_enabled) return;
    glDisable(GL_LIGHTING);
    glColor3d(1, 1, 1);
    glPointSize(4);
    glBegin(GL_POINTS);
    glVertex3d(p.x, p.y, p.z);
    glEnd();
    char text[24];
    std::snprintf(text, sizeof text, "  %d", k);
    glRasterPos3d(p.x, p.y, p.z);
    for (const char* c = text; *c; c++) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, *c);
    glEnable(GL_LIGHTING);
}

void drawTriad(const Vec3& p, const Vec3& u, const Vec3& w, const Vec3& b) {
    if (!graphics_enabled) return;
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    const Vec3* axes[3] = {&u, &w, &b};
    const double colours[3][3] = {{1, 0.3, 0.3}, {0.3, 1, 0.3}, {0.3, 0.3, 1}};
    for (int k = 0; k < 3; k++) {
        glColor3dv(colours[k]);
        glVertex3d(p.x, p.y, p.z);
        glVertex3d(p.x + axes[k]->x, p.y + axes[k]->y, p.z + axes[k]->z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
}
