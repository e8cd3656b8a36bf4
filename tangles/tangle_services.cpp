// Tangle services used by other subsystems: rational knots by fraction and the tangle views.
#include "tangles/tangle_services.h"

#include "core/output.h"
#include "core/parameters.h"

void load_knot_by_fraction(int p, int q) { report_message("!rational knots are not available yet"); }

// Until the tangle tools exist their views draw nothing and ignore input (the holder selection's
// mouse function is in holder_selection.cpp, the reaction-path tree's in ui/reaction_tree_view.cpp).
void tangle_calc_display_function() {}
