// Owns the table of the knot model's hooks; each request forwards to the installed function, if any.
#include "model/knot_hooks.h"

#include "core/output.h"

// Lets the knot model call upward through one shared table of function pointers: each request
// tests its pointer, then forwards the call or gives a fixed fallback. The table starts zeroed, so
// requests made before install_knot_hooks take the fallback.
static KnotHooks table = {};

// The whole struct is copied, so a pointer left null returns that request to its fallback even if
// an earlier table had filled it.
void install_knot_hooks(const KnotHooks& hooks) { table = hooks; }
const KnotHooks& knot_hooks() { return table; }

int delete_bead_keeping_type_checked(int bead, int unchecked) {
    return table.delete_bead_checked ? table.delete_bead_checked(bead, unchecked) : 0;
}
int delete_bead_keeping_type(int bead) { return delete_bead_keeping_type_checked(bead, 0); }
int moves_refused_last_step() { return table.rejected_moves ? table.rejected_moves() : 0; }
int knot_writhe_quietly() { return table.writhe ? table.writhe() : 0; }
bool crossing_point_in_projection(int id, double* x, double* y) {
    return table.crossing_point && table.crossing_point(id, x, y);
}
int read_knot_object_file(FILE* file, Knot& knot) {
    return table.read_native_knot ? table.read_native_knot(file, knot) : 0;
}
int write_knot_object_file(FILE* file, Knot& knot, int format) {
    return table.write_native_knot ? table.write_native_knot(file, knot, format) : 0;
}
void automatic_component_colour(int component, double* r, double* g, double* b) {
    if (table.component_hue_colour) table.component_hue_colour(component, r, g, b);
}
// The fallback is -1 because 0 is a valid bead number.
int held_bead() { return table.held_bead ? table.held_bead() : -1; }
void set_held_bead(int bead) {
    if (table.set_held_bead) table.set_held_bead(bead);
}
void shift_knot_followers(const Vec3& offset) {
    if (table.shift_followers) table.shift_followers(offset);
}
int embed_knot_on_lattice() {
    // Unlike the other requests, a missing function is reported here, since 0 can also mean that
    // nothing was embedded.
    if (table.embed_on_lattice) return table.embed_on_lattice();
    report_message("!embed clk is not available in this build");
    return 0;
}
