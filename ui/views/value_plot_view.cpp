// Draws the lattice engine's value plot in the view window's text-overlay pass: axes and the ring
// buffer's values, oldest first, in window pixels.
#include "ui/views/value_plot_view.h"

#include <GL/gl.h>

#include "lattice/clk_value_plot.h"
#include "ui/windows/windows.h"

// The axes run from (0, 200) down to the origin and 800 to the right; value i is drawn at
// (i, buffer[(oldest + i) mod size]) scaled vertically, so unfilled slots sit on the axis.
void draw_value_plot() {
    const ValuePlot& plot = value_plot();
    if (!plot.on) return;
    const WindowRecord& view = window_table[VIEW_WINDOW];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, view.width > 0 ? view.width : 1, 0, view.height > 0 ? view.height : 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLboolean lighting = glIsEnabled(GL_LIGHTING), depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glTranslated(plot.origin[0], plot.origin[1], 0);
    glScaled(1, plot.scale, 0);
    glBegin(GL_LINE_STRIP);
    glVertex2d(0, 200);
    glVertex2d(0, 0);
    glVertex2d(800, 0);
    glEnd();
    if (plot.buffer) {
        glBegin(plot.points_mode ? GL_POINTS : GL_LINE_STRIP);
        for (int i = 0; i < plot.size; i++) glVertex2d(i, value_plot_at(i));
        glEnd();
    }
    if (lighting) glEnable(GL_LIGHTING);
    if (depth) glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
