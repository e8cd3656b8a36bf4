// Draws the lattice engine's occupied and empty sites of the display box as GL points (one batch),
// in the colours and by the show bits the lattice owns; the specials pass calls it through its hook.
#include "render/objects/lattice_site_points.h"

#include <GL/gl.h>

#include "core/runtime.h"
#include "lattice/clk_command.h"
#include "lattice/clk_engine.h"
#include "lattice/lattice_sites.h"

namespace {
void emit_point(const IVec3& p, void*) { glVertex3i(p.x, p.y, p.z); }
}  // namespace

void draw_lattice_sites() {
    if (!graphics_enabled || !clk_engine) return;
    const ClkSettings& d = clk_settings;
    glBegin(GL_POINTS);
    if (d.show_bits & 2) {
        glColor3dv(d.occupied_colour);
        clk_visit_sites_in_state(clk_engine, 1, emit_point, nullptr);
    }
    if (d.show_bits & 4) {
        glColor3dv(d.empty_colour);
        clk_visit_sites_in_state(clk_engine, 0, emit_point, nullptr);
    }
    glEnd();
}
