// Owns the records of the last template placement; the placement fills them, the copy into the
// knot completes them.
#include "tangles/placed_tangles.h"

std::vector<PlacedTangle> placed_tangles;
