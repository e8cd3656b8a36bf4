// The wiring of the model hooks (model/): each hook gets the function of the layer that serves it.
#include "app/wiring.h"

#include "dynamics/bead_deletion.h"
#include "dynamics/relax.h"
#include "io/native_knot.h"
#include "invariants/crossings.h"
#include "lattice/lattice_loading.h"
#include "model/knot_hooks.h"
#include "render/colour/hue_colours.h"
#include "scenery/scenery_objects.h"
#include "ui/modes/picked_bead.h"

// Gathers the functions that deletion, crossings, colours, lattice, file and scenery code offer
// the model into one KnotHooks table, installed by a single call. The small adapters above the
// wiring fix arguments the hook does not carry, or turn a variable into a function. The held-bead
// pair reads and writes the one picked_bead, so a bead set through the hook is the bead the
// interface holds.
static int rejected_moves() { return rejected_move_count; }
static int quiet_writhe() { return linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0); }
static bool crossing_point(int id, double* x, double* y) { return crossing_info(0, id, x, y, nullptr); }
static int held_bead_of_ui() { return picked_bead; }
static void set_held_bead_of_ui(int bead) { picked_bead = bead; }

void wire_model_hooks() {
    // Value-initialised, so a hook left unassigned below is null rather than indeterminate.
    KnotHooks h = {};
    h.delete_bead_checked = delete_bead_checked;
    h.rejected_moves = rejected_moves;
    h.writhe = quiet_writhe;
    h.crossing_point = crossing_point;
    h.component_hue_colour = component_hue_colour;
    h.held_bead = held_bead_of_ui;
    h.set_held_bead = set_held_bead_of_ui;
    h.embed_on_lattice = clk_embed_knot;
    h.read_native_knot = read_native_knot;
    h.write_native_knot = write_native_knot;
    h.shift_followers = shift_attached_scenery;
    install_knot_hooks(h);
}
