// The wiring of the runtime hooks (core/): each hook gets the function of the layer that serves it.
#include "app/wiring.h"

void wire_runtime_hooks() {}
