// Tangle services used by other subsystems: rational knots by fraction and the tangle views.
#include "tangles/tangle_services.h"

#include "core/output.h"
#include "core/parameters.h"

static void (*fraction_loader)(const char* text) = nullptr;
void install_load_knot_by_fraction(void (*load)(const char* text)) { fraction_loader = load; }
void load_knot_by_fraction(const char* text) {
    if (fraction_loader)
        fraction_loader(text);
    else
        report_message("!rational knots are not available yet");
}

// Until the tangle tools exist their views draw nothing and ignore input (the holder selection's
// mouse function is in holder_selection.cpp, the calculator's display in ui/tcalc_view.cpp).
void reaction_path_tree_display_function() {}
void reaction_path_tree_reshape_function(int, int) {}
void reaction_path_tree_mouse_function(int, int, int, int) {}
void reaction_path_tree_motion_function(int, int) {}
void reaction_path_tree_passive_motion_function(int, int) {}
