// The wiring of the subsystem hooks (io/, invariants/, dynamics/, construct/ and the tools): each hook gets the function of the layer that serves it.
#include "app/wiring.h"

void wire_subsystem_hooks() {}
