// The markers other modules draw with (the object knots, overlays): cylinders through the draw
// hooks and bead spheres from the shared bead list (direct GL, drawn only with graphics).
#pragma once
#include "render/scene/knot_geometry.h"
