// Owns the special colours of the knot-geometry views; their drawers read them every frame.
#include "render/colour/special_colours.h"

#include <GL/gl.h>

SpecialColours special_colours;

void gl_packed_colour(PackedColour c) {
    glColor4ub(GLubyte(c & 0xff), GLubyte((c >> 8) & 0xff), GLubyte((c >> 16) & 0xff), GLubyte((c >> 24) & 0xff));
}
