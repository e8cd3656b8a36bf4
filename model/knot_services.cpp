// The stuck-cylinder split as the relaxation needs it (recentring is model/transform.h).
#include "model/knot_services.h"

#include <cstring>

#include "core/parameters.h"
#include "model/knot_arrays.h"

// Splitting inserts beads and belongs with the bead-insertion operations; until they exist the
// stuck form leaves the knot as it is.
void split_cylinders(const char*, int, int, int) {}
