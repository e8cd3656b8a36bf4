// Owns the input handlers' hooks into the interop layer; the table starts empty (no script, no twin).
#include "ui/windows/interop_hooks.h"

LinkHooks link_hooks = {};
