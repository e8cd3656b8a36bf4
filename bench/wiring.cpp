// The benchmark program wires the hooks as start-up does, before any benchmark runs. The hook
// tables are constant-initialised, so this may run from a static initialiser.
#include "app/wiring.h"

static const bool wired = (wire_all_hooks(), true);
