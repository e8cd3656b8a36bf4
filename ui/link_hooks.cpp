// Owns the input handlers' hooks into the links layer; the table starts empty (no script, no twin).
#include "ui/link_hooks.h"

LinkHooks link_hooks = {};
