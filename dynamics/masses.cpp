// The flag of non-uniform bead masses (cleared at start).
#include "dynamics/masses.h"

int masses_in_use = 0;
