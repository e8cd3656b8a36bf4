// Runs the parts of the wiring once, lowest layer first.
#include "app/wiring.h"

#include "core/preferences.h"
#include "dna/dna_display.h"
#include "velmora/velmora_panel_actions.h"

void wire_all_hooks() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    wire_runtime_hooks();
    wire_model_hooks();
    wire_subsystem_hooks();
    wire_view_hooks();
    wire_stereo_hooks();
    wire_image_hooks();
    wire_specials_hooks();
    wire_fourd_hooks();
    wire_celtic_hooks();
    wire_dna_hooks();
    wire_export_hooks();
    wire_link_hooks();
    wire_pdfout_hooks();
    wire_holder_hooks();
    wire_panel_page_hooks();
    wire_velmora_hooks();
    wire_graph_hooks();
    wire_lattice_hooks();
    wire_scenery_hooks();
    // The lines of guipref.qxs after the program's own: the tangle tool's, then the DNA display's.
    gui_preference_writers.join(write_velmora_guiprefs);
    gui_preference_writers.join(write_dna_guipref);
}
