// State a module owns that must come back as it was: so that each unit test starts as the process
// started, and so that the reset puts it to its start values in its turn. The owning module
// registers, once, how to keep its state and how to put it back (with no keeper, putting back
// resets it to its start values), and, when the reset puts it back too, the place of the reset's
// fixed order (core/reset.h) where that happens. The unit tests' guard keeps every registered
// state before each test and puts each back after it; the reset walks each place's states in its
// turn. A put-back depends on no other.
#pragma once

#include "core/reset.h"

// Registers the pair under the module's name; a second registration of the name changes nothing.
// Returns true, so that a module can register from a static initialiser.
bool register_module_state(const char* name, void (*keep)(), void (*put_back)());
// The same, for state the reset puts back too: at `place` it calls `to_start`, or, when that is
// null, `put_back` (which then needs no keeper). State the tests need not put back passes neither
// a keeper nor a put-back.
bool register_module_state(const char* name, void (*keep)(), void (*put_back)(), ResetPlace place,
                           void (*to_start)() = nullptr);
void keep_module_states();
void put_back_module_states();
// Puts every state registered at the place to its start values, in the order they registered.
void reset_module_states(ResetPlace place);
