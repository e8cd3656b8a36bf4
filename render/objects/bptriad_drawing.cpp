// Draws the base-pair triads: each bead's frame as axes and a slab, or as the base model of its
// type; compiles the atom and base models into GL display lists. Nothing here without graphics.
#include "render/objects/bptriad_drawing.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/output.h"
#include "core/runtime.h"
#include "dna/bptriad.h"
#include "dna/dna_services.h"
#include "model/knot_arrays.h"
#include "render/overlays/glyphs.h"
#include "render/colour/materials.h"

namespace {
unsigned slab_list = 0, axes_list = 0;

// The box from -2 d to +2 d, faces +z, -z, +x, -x, +y, -y with outward normals.
void emit_slab(const Vec3& d) {
    const double x = 2 * d.x, y = 2 * d.y, z = 2 * d.z;
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(-x, -y, z), glVertex3d(x, -y, z), glVertex3d(x, y, z), glVertex3d(-x, y, z);
    glNormal3d(0, 0, -1);
    glVertex3d(-x, -y, -z), glVertex3d(-x, y, -z), glVertex3d(x, y, -z), glVertex3d(x, -y, -z);
    glNormal3d(1, 0, 0);
    glVertex3d(x, -y, -z), glVertex3d(x, y, -z), glVertex3d(x, y, z), glVertex3d(x, -y, z);
    glNormal3d(-1, 0, 0);
    glVertex3d(-x, -y, -z), glVertex3d(-x, -y, z), glVertex3d(-x, y, z), glVertex3d(-x, y, -z);
    glNormal3d(0, 1, 0);
    glVertex3d(-x, y, -z), glVertex3d(-x, y, z), glVertex3d(x, y, z), glVertex3d(x, y, -z);
    glNormal3d(0, -1, 0);
    glVertex3d(-x, -y, -z), glVertex3d(x, -y, -z), glVertex3d(x, -y, z), glVertex3d(-x, -y, z);
    glEnd();
}

void emit_axes() {
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3d(1, 0, 0), glVertex3d(0, 0, 0), glVertex3d(1, 0, 0);
    glColor3d(0, 1, 0), glVertex3d(0, 0, 0), glVertex3d(0, 1, 0);
    glColor3d(0, 0, 1), glVertex3d(0, 0, 0), glVertex3d(0, 0, 1);
    glEnd();
    glEnable(GL_LIGHTING);
}
}  // namespace

unsigned bptriad_generate_lists(int count) {
    if (!graphics_enabled || count < 1) return 0;
    return glGenLists(count);
}

void bptriad_delete_lists(unsigned first, int count) {
    if (graphics_enabled && first && count > 0) glDeleteLists(first, count);
}

void build_bptriad_lists() {
    if (!graphics_enabled) return;
    if (!slab_list) slab_list = glGenLists(2), axes_list = slab_list + 1;
    glNewList(slab_list, GL_COMPILE);
    emit_slab(bptriad.dimensions);
    glEndList();
    glNewList(axes_list, GL_COMPILE);
    emit_axes();
    glEndList();
}

void compile_atom_model(unsigned list, int shape, double size, double r, double g, double b) {
    if (!graphics_enabled || !list) return;
    glNewList(list, GL_COMPILE);
    glColor3d(r, g, b);
    glPushMatrix();
    if (shape != 0 && shape != 2) glScaled(size, size, size);
    switch (shape) {
        case 0: glutSolidSphere(size, 22, 22); break;
        case 1: solidTetrahedron(); break;
        case 2: draw_wire_cube(size); break;
        case 3: draw_solid_octahedron(); break;
        case 4: draw_solid_dodecahedron(); break;
        case 5: solidIcosahedron(); break;
        default: break;
    }
    glPopMatrix();
    glEndList();
}

// One line of a shape file: s scale, t translate, r rotate (degrees about an axis), a atom model
// k at a point, P and p push and pop, % comment; blank lines are skipped.
static int run_base_shape_line(const char* line, unsigned first_atom_list) {
    double x = 0, y = 0, z = 0, a = 0;
    int k = 0;
    switch (line[0]) {
        case 's':
            if (std::sscanf(line + 1, "%lf", &a) == 1) glScaled(a, a, a);
            return 1;
        case 't':
            if (std::sscanf(line + 1, "%lf%lf%lf", &x, &y, &z) == 3) glTranslated(x, y, z);
            return 1;
        case 'r':
            if (std::sscanf(line + 1, "%lf%lf%lf%lf", &a, &x, &y, &z) == 4) glRotated(a, x, y, z);
            return 1;
        case 'a':
            // only atom models that exist are called: a list name past them is another module's
            if (std::sscanf(line + 1, "%d%lf%lf%lf", &k, &x, &y, &z) == 4 && k >= 0 && k < bptriad.atom_count) {
                glPushMatrix();
                glTranslated(x, y, z);
                glCallList(first_atom_list + k);
                glPopMatrix();
            }
            return 1;
        case 'P': glPushMatrix(); return 1;
        case 'p': glPopMatrix(); return 1;
        case '%': case ' ': case '\t': case '\n': case '\r': case '\0': return 1;
        default: report_format("!unrecognized command `%c'", line[0]); return 0;
    }
}

void compile_base_model(unsigned list, const char* file) {
    if (!graphics_enabled || !list) return;
    const unsigned atoms = bptriad.first_atom_list;
    if (!std::strcmp(file, "-")) {
        glNewList(list, GL_COMPILE);
        for (int c = 0; c < knot.component_count && c < bptriad.atom_count; c++) {
            const ComponentRecord& r = knot.component_table[c];
            for (int b = r.first_bead; b <= r.last_bead; b++) {
                const Vec3& p = knot.bead_positions[b];
                glPushMatrix();
                glTranslated(p.x, p.y, p.z);
                glCallList(atoms + c);
                glPopMatrix();
            }
        }
        glEndList();
        return;
    }
    FILE* f = nullptr;
    int opened = open_file_on_search_path(file, "r", &f);
    glNewList(list, GL_COMPILE);
    if (opened && f) {
        char line[102];
        while (std::fgets(line, sizeof line, f)) {
            // a line longer than 101 characters goes on as the next line's text, as it was read
            run_base_shape_line(line, atoms);
        }
        std::fclose(f);
    }
    glEndList();
}

// Each bead's frame becomes the matrix with columns u, v, w and the bead's position.
void draw_bptriads() {
    if (bptriad.triads.empty() || !graphics_enabled) return;
    if (!slab_list) build_bptriad_lists();
    int n = knot.bead_count < bptriad.triad_count ? knot.bead_count : bptriad.triad_count;
    if (n > static_cast<int>(bptriad.triads.size())) n = static_cast<int>(bptriad.triads.size());
    const bool fancy = bptriad.draw_mode == 1 && bptriad.base_count > 0 && bptriad.first_base_list;
    if (fancy) {
        glEnable(GL_COLOR_MATERIAL);
        use_material(3);
    }
    const double s = bptriad.scale;
    for (int i = 0; i < n; i++) {
        const BasePairTriad& t = bptriad.triads[i];
        const Vec3& p = knot.bead_positions[i];
        const GLdouble m[16] = {t.u.x, t.u.y, t.u.z, 0, t.v.x, t.v.y, t.v.z, 0,
                                t.w.x, t.w.y, t.w.z, 0, p.x,   p.y,   p.z,   1};
        glPushMatrix();
        glMultMatrixd(m);
        if (fancy) {
            glScaled(s, s, s);
            if (t.base_type >= 0 && t.base_type < bptriad.base_count) glCallList(bptriad.first_base_list + t.base_type);
        } else {
            glCallList(axes_list);
            glScaled(s, s, s);
            glCallList(slab_list);
        }
        glPopMatrix();
    }
    if (fancy) glDisable(GL_COLOR_MATERIAL);
}
