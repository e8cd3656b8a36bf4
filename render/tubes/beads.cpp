// The bead sphere display list and every drawing built on it: component beads, per-bead colour
// beads, marker spheres, clusters, open-end knobs and the centre of mass. Direct GL: these are
// drawn only with graphics and are not seen by file writers.
#include <GL/gl.h>
#include <cstdint>

#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/scene/display_settings.h"
#include "render/overlays/glyphs.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"

static int bead_list_compiled = 0;
static GLuint bead_list = 0;

// The reset's "resetBeadDlist": the next bead drawing compiles the list at its own resolution.
static uint64_t reset_bead_list(uint64_t value) {
    bead_list_compiled = 0;
    return value;
}

static void compile_bead_list(int slices, int stacks) {
    if (!bead_list) bead_list = glGenLists(1);
    glNewList(bead_list, GL_COMPILE);
    if (slices == 0) {
        // The unit cube primitive is inscribed in the unit sphere; scaled it has edge 1.
        glPushMatrix();
        glScaled(0.8660254037844386, 0.8660254037844386, 0.8660254037844386);
        draw_solid_cube();
        glPopMatrix();
    } else {
        solidSphere(1.0, slices, stacks);
    }
    glEndList();
    register_reset_hook(reset_bead_list, "resetBeadDlist");
    bead_list_compiled = 1;
}

// Whoever finds the list missing compiles it with their own resolution.
static void ensure_bead_list(int slices, int stacks) {
    if (!bead_list_compiled) compile_bead_list(slices, stacks);
}

void make_bead_dlist(int slices, int stacks) {
    if (!graphics_enabled) return;
    if (slices != 0) {
        slices = slices < 5 ? 5 : (slices > 60 ? 60 : slices);
        stacks = stacks < 6 ? 6 : (stacks > 60 ? 60 : stacks);
    }
    compile_bead_list(slices, stacks);
}

static void call_bead_list_at(const Vec3& p, double r) {
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    glScaled(r, r, r);
    glCallList(bead_list);
    glPopMatrix();
}

void draw_bead_sphere(double r, const Vec3* p) {
    if (!graphics_enabled) return;
    ensure_bead_list(15, 15);
    call_bead_list_at(*p, r);
}

void draw_component_beads(int comp) {
    if (!graphics_enabled || comp < 0 || comp >= knot.component_count) return;
    ensure_bead_list(15, 15);
    use_material(1);
    const ComponentRecord& c = knot.component_table[comp];
    int last = c.last_bead;
    const int64_t head_last = static_cast<int64_t>(c.first_bead) + head_count + 1;  // head takes any int
    if (head_enabled && head_last < last) last = static_cast<int>(head_last);
    for (int j = c.first_bead; j <= last; j++) {
        const Vec3& p = knot.bead_positions[j];
        double f = 1.0;
        // While sketching, beads above the drawing plane look larger than those below.
        if (sketch_active) f = p.z > 0 ? 1.1 : 1.0 / 1.1;
        call_bead_list_at(p, params.bradius * f);
    }
}

void draw_cbc_bead(double radius, int bead) {
    if (!graphics_enabled || bead < 0 || bead >= knot.bead_count) return;
    ensure_bead_list(24, 24);
    use_material(1);
    call_bead_list_at(knot.bead_positions[bead], radius);
}

void draw_centre_of_mass() {
    if (!graphics_enabled || knot.bead_count < 2) return;
    Vec3 sum = {0, 0, 0};
    for (int i = 0; i < knot.bead_count; i++) add_vector(&sum, &sum, &knot.bead_positions[i]);
    mult_vector(&sum, &sum, 1.0 / knot.bead_count);
    use_material(8);
    draw_bead_sphere(params.cluster_radius, &sum);
}

void draw_clusters() {
    if (!graphics_enabled || knot.cluster_count <= 0 || !knot.cluster_ids) return;
    use_material(8);
    for (int i = 0; i < knot.bead_count; i++)
        if (knot.cluster_ids[i] > 0) draw_bead_sphere(params.cluster_radius, &knot.bead_positions[i]);
}

void draw_knobs() {
    if (!graphics_enabled) return;
    use_material(8);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.closed) continue;
        draw_bead_sphere(params.cluster_radius, &knot.bead_positions[r.first_bead]);
        if (r.last_bead != r.first_bead) draw_bead_sphere(params.cluster_radius, &knot.bead_positions[r.last_bead]);
    }
}
