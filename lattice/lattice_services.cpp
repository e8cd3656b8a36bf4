// The lattice services the rest of the program reaches: the flag the general reset clears (the
// strip chart's reset lives with the chart, the tightness test with the loader).
#include "lattice/lattice_services.h"
#include "core/module_state.h"

int lattice_reset_flag = 0;

namespace {
const bool lattice_flag_registered =
    register_module_state("lattice reset flag", nullptr, [] { lattice_reset_flag = 0; }, RESET_STEP_12);
}  // namespace
