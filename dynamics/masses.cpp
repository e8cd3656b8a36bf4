// The flag of non-uniform bead masses (cleared at start).
#include "model/bead_masses.h"


