// The wiring of the Velmora tool: the tool's page objects
// behind its hooks, the page's relax and edition services, the tool's guipref lines, and the
// four-view display's clickable labels, which are the view strings set by nstring.
#include "app/wiring.h"
#include "core/preferences.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/views/tcalc_view.h"
#include "ui/pages/velmora_panels.h"
#include "ui/views/velmora_views.h"
#include "ui/text/view_strings.h"
#include "velmora/knot_distances.h"
#include "velmora/reaction_paths.h"
#include "velmora/velmora_panel_actions.h"
#include "velmora/velmora_state.h"

// Connects the Velmora tool to the panel, the preferences and the view's text strings. The tool's
// hook tables are filled locally and passed to their install functions, while page builders and
// mode switches go into numbered panel slots. Clickable labels travel as opaque pointers: the
// lookup hands one out, and the highlight and command hooks cast it back to a ViewString.
void wire_velmora_hooks() {
    VelmoraHooks hooks;
    hooks.solution_buttons_changed = sync_velmora_solution_buttons;
    // Runs the same two builders that the panel slots below hold, so they can be reached by either
    // route.
    hooks.add_controls = [] {
        add_velmora_r_panel_objects();
        add_velmora_x_panel_objects();
    };
    hooks.dyna_radius = velmora_dyna_radius;
    install_velmora_hooks(hooks);
    wire_velmora_zoo_hooks();

    set_panel_page_slot(PANEL_ADD_VELMORA_DYNA_OBJECTS, add_velmora_dyna_panel_objects);
    set_panel_page_slot(PANEL_ADD_VELMORA_R_OBJECTS, add_velmora_r_panel_objects);
    set_panel_page_slot(PANEL_ADD_VELMORA_X_OBJECTS, add_velmora_x_panel_objects);
    set_panel_page_slot(PANEL_ADD_VELMORA_EXAMPLES_OBJECTS, add_velmora_examples_panel_objects);
    set_panel_page_slot(PANEL_ENTER_TCALC_MODE, enter_tcalc_mode);
    set_panel_page_slot(PANEL_LEAVE_TCALC_MODE, leave_tcalc_mode);
    panel_services.set_velmora_relax_mode = set_velmora_relax_mode;
    panel_services.set_velmora_edition = [](int edition) { velmora_state.edition = edition; };

    join_gui_preference_keyword("Velmora", set_velmora_guipref);

    VelmoraLabelHooks labels{};
    // Slot 0 is a valid label, so only a negative slot means no hit and gives null. Otherwise the
    // result points into view_strings itself, not at a copy.
    labels.find_view_string_at = [](int x, int y) -> void* {
        int slot = find_view_string_at(x, y);
        return slot < 0 ? nullptr : &view_strings[slot];
    };
    // The cast is unchecked: label must be a non-null pointer obtained from find_view_string_at.
    labels.set_highlight = [](void* label, int highlight) { static_cast<ViewString*>(label)->highlight = highlight; };
    // An empty action gives null, so a label without a command differs from one with a command.
    // The text returned is the label's own, and changes with it.
    labels.click_command = [](void* label) -> const char* {
        const ViewString* s = static_cast<const ViewString*>(label);
        return s->action[0] ? s->action : nullptr;
    };
    labels.draw_view_strings = [] { draw_view_window_text_strings(1); };
    install_velmora_label_hooks(labels);

    ReactionTreeHooks tree;
    tree.label_width = command_font_string_width;
    install_reaction_tree_hooks(tree);
    KnotDistanceHooks distances;
    distances.remembered_paths_changed = sync_remembered_path_buttons;
    install_knot_distance_hooks(distances);
}
