// Owns the input handlers' hooks; the table starts empty (no outside handler, no shared view).
#include "ui/windows/input_hooks.h"

InputHooks input_hooks = {};
