// Draws the worms of the DNA models as the specials drawing asks: each segment's frame as three
// short lines in the axis colours.
#include "render/objects/worm_drawing.h"

#include <GL/gl.h>

#include "dna/worms.h"
#include "render/scene/knot_geometry.h"
#include "render/scene/three_d_options.h"

// Rotations by theta about x, phi about y and tau about z turn the frame of the previous segment into
// this one's; the segment then runs its length along the new z.
static void draw_worm(const Worm& worm) {
    constexpr double kToDegrees = 180.0 / M_PI;
    glPushMatrix();
    glTranslated(worm.start.x, worm.start.y, worm.start.z);
    for (const WormSegment& s : worm.segments) {
        glRotated(s.theta * kToDegrees, 1, 0, 0);
        glRotated(s.phi * kToDegrees, 0, 1, 0);
        glRotated(s.tau * kToDegrees, 0, 0, 1);
        glBegin(GL_LINES);
        for (int i = 0; i < 3; i++) {
            set_colour_rgba32(axis_colours[i]);
            glVertex3d(0, 0, 0);
            glVertex3d(i == 0, i == 1, i == 2);
        }
        glEnd();
        glTranslated(0, 0, s.length);
    }
    glPopMatrix();
}

void draw_all_worms() {
    for (const auto& worm : worm_list) draw_worm(*worm);
}
