// Draws a component group as line loops in its turned, spun and moved frame (GL state saved and
// restored around it); without graphics the group only advances.
#include "render/objects/group_drawing.h"

#include <GL/gl.h>

#include "core/clock.h"
#include "core/runtime.h"
#include "model/component_groups.h"

static void rotate_about(double degrees, const Vec3& axis) {
    if (!is_zero_vector(&axis)) glRotated(degrees, axis.x, axis.y, axis.z);
}

void draw_group(int index) {
    ComponentGroup* g = group_at(index);
    if (!g) return;
    if (!graphics_enabled) {
        update_group(index, elapsed_seconds());
        return;
    }
    glPushAttrib(GL_ENABLE_BIT);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    rotate_about(g->angle, g->axis);
    update_group(index, elapsed_seconds());
    glLineWidth(group_line_width);
    glTranslated(g->drawn_position.x, g->drawn_position.y, g->drawn_position.z);
    rotate_about(g->spin_angle, g->spin_axis);
    for (int c = 0; c < g->components_per_state; c++) {
        const ComponentRecord& r = g->records[c];
        glColor3d(r.red, r.green, r.blue);
        glBegin(GL_LINE_LOOP);
        for (int b = r.first_bead; b <= r.last_bead; b++) glVertex3d(g->current[b].x, g->current[b].y, g->current[b].z);
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}
