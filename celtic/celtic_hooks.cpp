// Owns the Celtic designer's table of upward hooks (see celtic_hooks.h).
#include "celtic/celtic_hooks.h"

static CelticHooks hooks_table = {};

void install_celtic_hooks(const CelticHooks& hooks) { hooks_table = hooks; }
const CelticHooks& celtic_hooks() { return hooks_table; }
