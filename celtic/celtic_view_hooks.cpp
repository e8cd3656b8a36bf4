// Holds the Celtic view's table of window-layer services.
#include "celtic/celtic_view_hooks.h"

static CelticViewHooks view_hooks = {};

void install_celtic_view_hooks(const CelticViewHooks& hooks) { view_hooks = hooks; }
const CelticViewHooks& celtic_view_hooks() { return view_hooks; }
