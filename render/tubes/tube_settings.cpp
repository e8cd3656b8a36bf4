// Owns the per-component tube resolution flag and the tube-section limits read by the tube drawing.
#include "render/tubes/tube_settings.h"

int per_component_tube_resolution = 0;
TubeLimits tube_limits;
