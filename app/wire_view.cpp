// The wiring of the render and ui hooks: each hook gets the function of the layer that serves it.
#include "app/wiring.h"

void wire_view_hooks() {}
