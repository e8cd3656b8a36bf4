// The wiring of the model hooks (model/): each hook gets the function of the layer that serves it.
#include "app/wiring.h"

void wire_model_hooks() {}
