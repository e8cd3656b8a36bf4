// The flag of non-uniform bead masses (cleared at start).
#include "model/knot_flags.h"


