// Owns the DNA models' reset state: the looping solution flag, configuration word and Show: bits.
#include "dna/dna_services.h"

#include "core/module_state.h"

int dna_loop_solution_found = 0;
int dna_loop_configuration = 0;
int sphere_display_flags = 1;

// The reset also puts the Show: bits back to their start value (the arcs alone).
void clear_dna_loop_state() {
    dna_loop_solution_found = 0;
    dna_loop_configuration = 0;
    sphere_display_flags = 1;
}

namespace {
// The loop state is written while a solution is found.
const bool loop_registered = register_module_state("DNA loop", nullptr, clear_dna_loop_state, RESET_STEP_11_AFTER_MODE);
}  // namespace
