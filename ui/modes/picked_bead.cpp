// Owns the held-bead index shared by the edit tools and the bead renumbering.
#include "ui/modes/picked_bead.h"

int picked_bead = -1;
