// What other modules ask of the scene rendering before it draws: the dirt check lives in
// dirt_check.cpp.
#include "render/scene/render_services.h"
