// Tangle services used by other subsystems.
#include "tangles/tangle_services.h"

#include "core/output.h"

void load_knot_by_fraction(int p, int q) { report_message("!rational knots are not available yet"); }
