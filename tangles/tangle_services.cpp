// Tangle services used by other subsystems.
#include "tangles/tangle_services.h"

#include "core/output.h"
#include "core/parameters.h"

void load_knot_by_fraction(int p, int q) { report_message("!rational knots are not available yet"); }

int tangle_holder_count = 0;
static int tangle_holder_capacity = 0;

void allocate_tangle_holders(int n) {
    if (n > tangle_holder_capacity) tangle_holder_capacity = n;
}

void clear_tangle_holders() {
    tangle_holder_count = 0;
    params.dirty = 1;
}
