// Owns the Celtic designer's settings; the general reset restores the resettable ones.
#include "celtic/celtic_services.h"

#include "core/module_state.h"

CelticSettings celtic_settings;
CelticOptions celtic_options;

void celtic_reset_defaults() { celtic_settings = CelticSettings(); }

namespace {
const bool settings_registered = register_module_state("Celtic settings", nullptr, celtic_reset_defaults, RESET_STEP_3);
}  // namespace
