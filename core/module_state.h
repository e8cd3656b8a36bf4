// State a module owns that must come back as it was, so that each unit test starts as the process
// started. The owning module registers, once, how to keep its state and how to put it back (with
// no keeper, putting back resets it to its start values); the unit tests' guard keeps every
// registered state before each test and puts each back after it. A put-back depends on no other.
#pragma once

// Registers the pair under the module's name; a second registration of the name changes nothing.
// Returns true, so that a module can register from a static initialiser.
bool register_module_state(const char* name, void (*keep)(), void (*put_back)());
void keep_module_states();
void put_back_module_states();
