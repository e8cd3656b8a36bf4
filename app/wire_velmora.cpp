// The wiring of the Velmora tool: the control panel's slider refresh behind its hooks, and the
// four-view display's clickable labels, which are the view strings set by nstring.
#include "app/wiring.h"
#include "ui/console.h"
#include "ui/panel_objects.h"
#include "ui/velmora_views.h"
#include "ui/view_strings.h"
#include "velmora/reaction_paths.h"
#include "velmora/velmora_state.h"

void wire_velmora_hooks() {
    VelmoraHooks hooks;
    hooks.refresh_panel_sliders = refresh_panel_sliders;
    install_velmora_hooks(hooks);

    VelmoraLabelHooks labels{};
    labels.find_view_string_at = [](int x, int y) -> void* {
        int slot = find_view_string_at(x, y);
        return slot < 0 ? nullptr : &view_strings[slot];
    };
    labels.set_highlight = [](void* label, int highlight) { static_cast<ViewString*>(label)->highlight = highlight; };
    labels.click_command = [](void* label) -> const char* {
        const ViewString* s = static_cast<const ViewString*>(label);
        return s->action[0] ? s->action : nullptr;
    };
    labels.draw_view_strings = [] { draw_view_window_text_strings(1); };
    install_velmora_label_hooks(labels);

    ReactionTreeHooks tree;
    tree.label_width = command_font_string_width;
    install_reaction_tree_hooks(tree);
}
