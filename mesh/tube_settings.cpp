// Owns the per-component tube resolution flag and the tube-section limits read by the tube drawing.
#include "mesh/tube_settings.h"

#include "core/module_state.h"

int per_component_tube_resolution = 0;
TubeLimits tube_limits;

namespace {
int kept_resolution = 0;
const bool resolution_registered = register_module_state(
    "tube resolution", [] { kept_resolution = per_component_tube_resolution; },
    [] { per_component_tube_resolution = kept_resolution; });
}  // namespace
