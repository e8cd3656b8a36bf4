// Line drawing for the rotor display, and the edge command for scripts.
#include "render/overlays/line_drawing.h"

#include <GL/gl.h>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

void drawLineLoop(const double* colour, const Vec3* points, int n, int closed) {
    if (!graphics_enabled || n < 1) return;
    glColor3dv(colour);
    glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (int i = 0; i < n; i++) glVertex3dv(&points[i].x);
    glEnd();
}

void drawLine(const Vec3* a, const Vec3* b) {
    if (!graphics_enabled) return;
    glBegin(GL_LINES);
    glVertex3dv(&a->x);
    glVertex3dv(&b->x);
    glEnd();
}

// The keywords are whole words, compared exactly; anything else, or a knot of more than one
// component, prints nothing.
static int edge_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (knot.component_count != 1 || argc < 1) return 1;
    const Vec3* p = knot.bead_positions;
    if (std::strcmp(argv[1], "incident") == 0) {
        int n = ints[1];
        if (argc < 2 || n < 0 || n >= knot.bead_count) return 1;
        print_format("%f %f\n", vector_distance(&p[n], &p[knot.prev_bead[n]]),
                     vector_distance(&p[n], &p[knot.next_bead[n]]));
    } else if (std::strcmp(argv[1], "last") == 0) {
        const ComponentRecord& c = knot.component_table[0];
        const Vec3 &a = p[c.last_bead], &b = p[c.first_bead];
        print_format("%f %f %f %f %f %f\n", a.x, a.y, a.z, b.x, b.y, b.z);
    }
    return 1;
}

void register_line_drawing_commands() { register_command("edge", edge_command, kOpenInClosedWorld); }
