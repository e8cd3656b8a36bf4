// The mesher's entry before the mesher exists: the callbacks are recorded, no mesh is emitted.
#include "render/tube_mesher.h"

TubeCallbacks tube_callbacks = {};
void mesh_component(int) {}
