// Owns the per-component tube flags and the tube-section limits read by the tube drawing.
#include "render/tube_settings.h"

int multi_valued_cylinders = 0;
int per_component_tube_resolution = 0;
TubeLimits tube_limits;
