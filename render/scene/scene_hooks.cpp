// Owns the scene's hooks into the layers above render; the table starts empty (nothing drawn).
#include "render/scene/scene_hooks.h"

SceneHooks scene_hooks = {};
